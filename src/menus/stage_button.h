#pragma once
// A stage's plate on the stage selection, carrying its own button. Stage 1 is always open; a later
// stage opens once the star total of all stages reaches its threshold in the game manager's
// starsForOpenStage. Checked every frame while shown, so stars won elsewhere show at once.
// The stage number comes from the object's name ("Stage3" is stage 3).
//
//   {"type": "StageButton", "locker": "./Lock", "plate": "./Shade",
//    "countOfStars": "./Shade/Count"}
//
// A locked stage keeps `locker` and `plate` as laid out and reads "<stars>/<threshold>" in
// countOfStars; an open one hides both.
#include "menus/swipe_menu.h"
#include "platform/core/handle.h"
#include "platform/core/registry.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

class StageButton : public wk::Component {
  public:
    int numberOfStage = 0;
    wk::Handle<wk::GameObject> locker;
    wk::Handle<wk::GameObject> plate;
    wk::Handle<wk::Text> countOfStars;
    wk::Handle<wk::Button> selfButton;  // the button on the same object
    wk::Handle<SwipeMenu> swipeMenu;    // none set: the pager of the screen it sits on

    static void Describe(wk::TypeBuilder<StageButton>& t);
    void Awake() override;
    void OnEnable() override { ApplyLock(); }
    void Update() override { ApplyLock(); }

    void BT_Stage();
    void sh_BT_Stage();

    // The threshold of this stage; 0 for stage 1 and for a stage the game manager gives none.
    int StarsNeeded() const;

  private:
    void ApplyLock();
};
