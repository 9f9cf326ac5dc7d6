#pragma once
// The hidden debug screen, reached from the credits: open every level, clear progress, a
// frame-rate display, and hiding the in-level menu for clean captures. Its buttons make no sound.
//
//   {"type": "DebugMenu", "fps": "./FPS"}
//
// Buttons (direct children): BT_FPS, BT_OpenLevels, BT_ClearProgress, BT_DisableMenu, BT_Close;
// BT_Ads laid out inactive until the ads manager exists.
//
// The frame-rate display is laid out in the screen but must stay up after the screen closes, so
// at creation it moves up beside the screen, drawn over every screen.
#include "menus/menu.h"
#include "platform/core/object.h"

class DebugMenu : public Menu {
  public:
    wk::Handle<wk::GameObject> fps;

    static void Describe(wk::TypeBuilder<DebugMenu>& t);

    void Awake() override;

    void BT_Ads();
    void BT_FPS();
    void BT_DisableMenu();
    void BT_OpenLevels();
    void BT_ClearProgress();
    void BT_Close() { Hide(); }
};
