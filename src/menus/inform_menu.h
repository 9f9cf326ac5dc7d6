#pragma once
// The no-video notice. Closing it resumes play only when no win screen is up: over the win
// screen game time stays stopped.
//
//   {"type": "InformMenu"}   buttons BT_OK, BT_Close
#include "menus/menu.h"

class InformMenu : public Menu {
  public:
    static void Describe(wk::TypeBuilder<InformMenu>& t) {
        DescribeMenu(t);
        t.Op("BT_OK", &InformMenu::BT_OK).Op("BT_Close", &InformMenu::BT_Close);
    }

    void BT_OK() { Dismiss(); }
    void BT_Close() { Dismiss(); }

  private:
    void Dismiss();
};
