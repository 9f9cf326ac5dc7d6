#pragma once
// A level's button on a level selection plate. Every frame while shown it takes its look from the
// stored progress of (current stage, its level): open shows the number, the open tile `level` and
// the star plate with the stars won; locked shows only the lock and takes no presses. Its press
// starts the level behind the shutter. The level number comes from the object's name.
//
//   {"type": "LevelButton", "number": "./Number", "level": "./Open", "plateStars": "./Stars",
//    "star1_on": "./Stars/Star1", "star2_on": "./Stars/Star2", "star3_on": "./Stars/Star3",
//    "locker": "./Lock"}
#include "menus/swipe_menu.h"
#include "platform/core/handle.h"
#include "platform/core/registry.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

class LevelButton : public wk::Component {
  public:
    int numberOfLevel = 0;
    wk::Handle<wk::Text> number;
    wk::Handle<wk::GameObject> level;
    wk::Handle<wk::GameObject> plateStars;
    wk::Handle<wk::GameObject> star1_on, star2_on, star3_on;
    wk::Handle<wk::GameObject> locker;
    wk::Handle<wk::Button> selfButton;  // the button on the same object
    wk::Handle<SwipeMenu> swipeMenu;    // none set: the pager of the screen it sits on

    static void Describe(wk::TypeBuilder<LevelButton>& t);
    void Awake() override;
    void OnEnable() override { ApplyProgress(); }
    void Update() override { ApplyProgress(); }

    void BT_PLay();
    void sh_BT_Play();

  private:
    void ApplyProgress();
};
