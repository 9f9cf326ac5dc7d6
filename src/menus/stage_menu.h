#pragma once
// The stage selection: one plate per stage on the pager of the same object. Showing it uncovers
// the shutter and puts up the stage selection's backdrop. Its buttons act only while the pager
// lets presses through (not during a drag, nor just after the row starts to settle).
//
//   {"type": "StageMenu"}   beside {"type": "SwipeMenu", ...}
#include "menus/menu.h"
#include "menus/swipe_menu.h"

class StageMenu : public Menu {
  public:
    static void Describe(wk::TypeBuilder<StageMenu>& t);

    void Show() override;

    void BT_Back();
    void BT_MoreGames();
    void BT_Facebook();
    void sh_BT_Back();

  private:
    bool CanClick() const;
};
