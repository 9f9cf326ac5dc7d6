#pragma once
// The pause screen: stops game time and taps while shown. Resume closes it through its closing
// animation; restart and menu leave the level, and the transition that follows hides it.
//
//   {"type": "PauseMenu"}   buttons BT_UnPause, BT_Restart, BT_Menu
#include "menus/menu.h"

class PauseMenu : public Menu {
  public:
    static void Describe(wk::TypeBuilder<PauseMenu>& t) {
        DescribeMenu(t);
        t.Op("BT_UnPause", &PauseMenu::BT_UnPause)
            .Op("BT_Restart", &PauseMenu::BT_Restart)
            .Op("BT_Menu", &PauseMenu::BT_Menu);
    }

    void Show() override;
    void BT_UnPause();
    void BT_Restart();
    void BT_Menu();
};
