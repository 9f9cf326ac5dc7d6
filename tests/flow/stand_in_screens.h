#pragma once
// Stand-ins for the screens that the flow drives but that are built elsewhere: each does only
// what the game manager relies on from its screen.
#include "menus/menu.h"

namespace flowtest {

// Hiding the win screen sets the game-time scale back to 1: every way out of a level resumes
// time through it.
class WinMenuStandIn : public Menu {
  public:
    static void Describe(wk::TypeBuilder<WinMenuStandIn>& t) { DescribeMenu(t); }
    void Hide() override;
};

// The pause screen stops game time and taps while shown.
class PauseMenuStandIn : public Menu {
  public:
    static void Describe(wk::TypeBuilder<PauseMenuStandIn>& t) { DescribeMenu(t); }
    void Show() override;
};

// The stage selection: showing it uncovers the shutter.
class StageMenuStandIn : public Menu {
  public:
    static void Describe(wk::TypeBuilder<StageMenuStandIn>& t) { DescribeMenu(t); }
    void Show() override;
};

// A stage's level selection: showing it uncovers the shutter; its back button goes to the stage
// selection through the shutter.
class LevelsMenuStandIn : public StageMenuStandIn {
  public:
    static void Describe(wk::TypeBuilder<LevelsMenuStandIn>& t) {
        DescribeMenu(t);
        t.Op("BT_Back", &LevelsMenuStandIn::BT_Back);
    }
    void BT_Back();
};

}  // namespace flowtest
