#pragma once
// The three-state sound toggle of the menus: all on → music off → all off → all on. One of three
// icon objects is shown at a time.
//
// Wiring: the interface button on the same object binds its press to BT_Click, e.g.
//   "onClick": [{"target": ".", "op": "BT_Click"}]
// and the icons are the button's child objects (each holding its image):
//   {"type": "SoundButton", "iconMusic": "./Music", "iconSound": "./Sound", "iconMute": "./Mute"}
#include "platform/core/handle.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

class SoundButton : public wk::Component {
  public:
    wk::Handle<wk::GameObject> iconMusic;  // all on
    wk::Handle<wk::GameObject> iconSound;  // music off, effects on
    wk::Handle<wk::GameObject> iconMute;   // all off

    static void Describe(wk::TypeBuilder<SoundButton>& t);
    void OnEnable() override { ManualUpdate(); }

    void BT_Click();
    // Shows the icon of the manager's current switches.
    void ManualUpdate();
    // 0: iconMute, 1: iconSound, 2: iconMusic; any other value changes nothing.
    void SetMute(int type);
};
