#pragma once
// The in-level bar, shown over every level: pause, restart, menu and skip buttons, and the
// level's coffee and countdown indicators. Each level hides both indicators as it is created;
// its coffee and countdown switch them back on, and the win screen reads them to pick its star
// slots.
//
//   {"type": "GameMenu", "skipButton": "./BT_Skip", "item": "./Coffee", "timer": "./Timer",
//    "timerText": "./Timer/Text"}
#include "menus/menu.h"
#include "platform/core/handle.h"
#include "platform/core/object.h"
#include "platform/ui/text.h"

class GameMenu : public Menu {
  public:
    wk::Handle<wk::GameObject> skipButton;
    wk::Handle<wk::GameObject> item;   // the coffee indicator; animator "state" 1: collected
    wk::Handle<wk::GameObject> timer;  // the countdown indicator; animator "state" 4..1
    wk::Handle<wk::Text> timerText;

    static void Describe(wk::TypeBuilder<GameMenu>& t);

    // The registry's in-level bar, when the main scene has one.
    static GameMenu* Current();

    // Whether the skip button shows this frame: hidden until enough restarts, then shown once
    // a rewarded video is ready, and left as it was while none is.
    static bool SkipButtonShown(bool shownNow, int restarts, int restartsBeforeSkip,
                                bool videoReady);

    void Update() override;

    void BT_Pause();
    void BT_Restart();
    void BT_Menu();
    void BT_Skip();
};
