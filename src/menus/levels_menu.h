#pragma once
// The level selection of one stage: two plates (levels 1-15 and 16-30) on the pager of the same
// object. The stage number comes from the object's name ("Levels3" is stage 3), so the four
// screens share one layout. Showing it makes its stage the current one, puts up the stage's
// backdrop and uncovers the shutter.
//
//   {"type": "LevelsMenu", "title": "./Title/Text"}   beside {"type": "SwipeMenu", ...}
//
// `title` (optional) is the heading label; it is given the stage's name ("stage_<n>").
#include "localisation/localised_text.h"
#include "menus/menu.h"

class LevelsMenu : public Menu {
  public:
    int numberOfStage = 0;
    wk::Handle<LocalisedText> title;

    static void Describe(wk::TypeBuilder<LevelsMenu>& t);
    void Awake() override;

    void Show() override;

    void BT_Back();
    void BT_Comics();
    void sh_BT_Back();
    void sh_BT_Comics();

  private:
    bool CanClick() const;
};
