#pragma once
// The quit confirmation.
//
//   {"type": "QuitMenu"}
//
// Buttons (direct children): BT_Quit ends the application, BT_Cancel (no sound) hides the prompt.
#include "menus/menu.h"

class QuitMenu : public Menu {
  public:
    static void Describe(wk::TypeBuilder<QuitMenu>& t) {
        DescribeMenu(t);
        t.Op("BT_Quit", &QuitMenu::BT_Quit).Op("BT_Cancel", &QuitMenu::BT_Cancel);
    }

    void BT_Quit();
    void BT_Cancel() { Hide(); }
};
