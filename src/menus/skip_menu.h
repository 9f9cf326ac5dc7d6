#pragma once
// The skip confirmation: stops game time and taps while shown. OK asks for the rewarded video
// of the gift "skip" and leaves taps off (a reward ends the level through the win screen);
// close gives play back.
//
//   {"type": "SkipMenu"}   buttons BT_OK, BT_Close
#include "menus/menu.h"

class SkipMenu : public Menu {
  public:
    static void Describe(wk::TypeBuilder<SkipMenu>& t) {
        DescribeMenu(t);
        t.Op("BT_OK", &SkipMenu::BT_OK).Op("BT_Close", &SkipMenu::BT_Close);
    }

    void Show() override;
    void BT_OK();
    void BT_Close();
};
