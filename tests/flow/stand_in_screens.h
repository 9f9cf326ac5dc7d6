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

}  // namespace flowtest
