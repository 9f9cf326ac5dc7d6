#pragma once
// The intro comic, shown before the first level of a stage: four drawn panels and a button that
// starts level 1 of the current stage behind the shutter.
//
//   {"type": "ComicsMenu"}
//
// Buttons (direct children): BT_Next.
#include "menus/menu.h"

class ComicsMenu : public Menu {
  public:
    static void Describe(wk::TypeBuilder<ComicsMenu>& t);

    void Show() override;
    void BT_Next();
    void sh_BT_Next();
};
