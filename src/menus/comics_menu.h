#pragma once
// The intro comic, shown before the first level of a stage: four drawn panels and a button that
// starts level 1 of the current stage behind the shutter.
//
//   {"type": "ComicsMenu", "panels": "./Panels"}
//
// Buttons (direct children): BT_Next. The panels sit two by two in `panels`, laid out for a
// landscape screen; on a portrait one the block is moved up to the middle and scaled to the width.
#include "menus/menu.h"
#include "platform/core/math.h"
#include "platform/ui/rect_transform.h"

class ComicsMenu : public Menu {
  public:
    wk::Handle<wk::RectTransform> panels;  // may be absent

    static void Describe(wk::TypeBuilder<ComicsMenu>& t);
    void Awake() override;
    void Update() override { Fit(); }

    void Show() override;
    void BT_Next();
    void sh_BT_Next();

  private:
    void Fit();
    wk::Vec2 landscapePosition_;
    wk::Vec2 fittedFor_{-1, -1};  // the canvas size the block was last fitted to
};
