#pragma once
// The settings screen: language arrows, the music and sound switch, the way to the credits, and
// the privacy page and the platform's achievements (both wait for their services).
//
//   {"type": "SettingsMenu", "privacy": "./BT_Privacy"}
//
// Buttons (direct children): BT_LanguagePrev, BT_LanguageNext, BT_Credits, BT_Close; BT_Privacy
// and BT_Awards laid out inactive.
#include "menus/menu.h"
#include "platform/core/object.h"

class SettingsMenu : public Menu {
  public:
    wk::Handle<wk::GameObject> privacy;  // the privacy-policy button

    static void Describe(wk::TypeBuilder<SettingsMenu>& t);

    void BT_Close();
    void BT_LanguageNext();
    void BT_LanguagePrev();
    void BT_Credits();
    void BT_Privacy();
    void BT_Awards();
    void BT_SignIn();
};
