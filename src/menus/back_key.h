#pragma once
// The phone's back key on the desktop: Esc. What it does depends on what is shown, topmost
// first, and it goes the way the screen's own button goes: the quit prompt cancels, a dialog or
// secondary screen closes, the pause screen resumes, a level pauses, the win screen leaves for the
// menu, a selection goes back, and the main menu asks whether to quit. It does nothing while the
// shutter covers the screen (a transition is under way) and while the consent screen waits for
// its answer.
//
//   {"type": "BackKey"}   in the main scene, beside the menu registry
#include <string>

#include "platform/core/component.h"
#include "platform/core/registry.h"

class MenuManager;
namespace wk {
class GameObject;
}

class BackKey : public wk::Component {
  public:
    struct Action {
        wk::GameObject* screen = nullptr;  // none: the key does nothing now
        std::string button;                // "BT_Close", ...
    };

    static void Describe(wk::TypeBuilder<BackKey>& t);
    void Update() override;

    // What the key would do with the screens of `menus` as they are.
    static Action Decide(const MenuManager& menus);
    // One press of the key: the button of that name under the screen when it has one (so the
    // press sounds and acts as a tap on it would), else the screen's operation of that name.
    void Back();
};
