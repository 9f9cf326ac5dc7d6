#pragma once
// A level's button on a level selection plate. Every frame while shown it takes its look from the
// stored progress of (current stage, its level): open shows the number, the open tile `level` and
// the star plate with the stars won; locked shows only the lock and takes no presses. Its press
// starts the level behind the shutter. The level number comes from the object's name.
//
// `title` (optional) shows the level's title: the text ID under "title" in the level value table
// (a ReadJson on the screen above the button), keyed by the level's number across the game. A
// level the game does not have (no scene file yet) shows locked and untitled, whatever the
// progress says, so a stage still being made stays playable.
//
//   {"type": "LevelButton", "number": "./Number", "level": "./Open", "plateStars": "./Stars",
//    "star1_on": "./Stars/Star1", "star2_on": "./Stars/Star2", "star3_on": "./Stars/Star3",
//    "locker": "./Lock", "title": "./Title"}
#include "localisation/localised_text.h"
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
    wk::Handle<LocalisedText> title;
    wk::Handle<wk::Button> selfButton;  // the button on the same object
    wk::Handle<SwipeMenu> swipeMenu;    // none set: the pager of the screen it sits on

    static void Describe(wk::TypeBuilder<LevelButton>& t);
    void Awake() override;
    void OnEnable() override { ApplyProgress(); }
    void Update() override { ApplyProgress(); }

    void BT_PLay();
    void sh_BT_Play();

    // The level's number across the game: stage 2, level 1 is 31.
    static int NumberAcrossGame(int stage, int level);

  private:
    void ApplyProgress();
    // What the stage's level has: its scene file and its title, looked up once per stage.
    void LookUpLevel(int stage);

    int lookedUpStage_ = 0;
    bool exists_ = false;
};
