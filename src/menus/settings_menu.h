#pragma once
// The settings screen: language arrows, the music and sound switch, the way to the credits, the
// privacy page (waiting for the links service) and the games service: a sign-in button until
// the player is signed in, then its achievements.
//
//   {"type": "SettingsMenu", "privacy": "./BT_Privacy"}
//
// Buttons (direct children): BT_LanguagePrev, BT_LanguageNext, BT_Credits, BT_Close, the pair
// BT_SignIn / BT_Awards (an AwardsButton shows one); BT_Privacy laid out inactive.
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
