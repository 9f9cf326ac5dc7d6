#pragma once
// The credits screen. A hidden tap area counts taps while the screen is shown; closing after
// exactly debugTapCount of them opens the debug screen, any other count opens nothing.
//
//   {"type": "CreditsMenu", "debugTapCount": 7}
//
// Buttons (direct children): BT_Trick (the hidden area, no sound), BT_Close.
#include "menus/menu.h"

class CreditsMenu : public Menu {
  public:
    int trick = 0;          // taps on the hidden area since the screen was shown
    int debugTapCount = 7;  // setting

    static void Describe(wk::TypeBuilder<CreditsMenu>& t);

    void Show() override;
    void BT_Trick() { ++trick; }
    void BT_Close();
};
