#pragma once
// The settings screen: language arrows, the music and sound switch, the way to the credits, the
// privacy page (its button made visible at creation) and the games service: a sign-in button
// until the player is signed in, then its achievements.
//
//   {"type": "SettingsMenu", "privacy": "./BT_Privacy"}
//
// Buttons (direct children): BT_LanguagePrev, BT_LanguageNext, BT_Credits, BT_Close, BT_Privacy,
// the pair BT_SignIn / BT_Awards (an AwardsButton shows one).
#include "menus/menu.h"
#include "platform/core/object.h"

class SettingsMenu : public Menu {
  public:
    wk::Handle<wk::GameObject> privacy;  // the privacy-policy button

    static void Describe(wk::TypeBuilder<SettingsMenu>& t);
    void Awake() override;

    void BT_Close();
    void BT_LanguageNext();
    void BT_LanguagePrev();
    void BT_Credits();
    void BT_Privacy();
    void BT_Awards();
    void BT_SignIn();
};
