/*
 * Gates the consent screen on a stored preference. Show returns early once that value is nonzero,
 * and BT_Ok is what writes it; the two page buttons change nothing stored and leave the screen
 * open.
 */
#include "menus/gdpr_menu.h"

#include "platform/core/engine.h"
#include "platform/prefs/prefs.h"
#include "platform/sdk/ad_network.h"
#include "services/links_manager.h"
#include "sound/sound_manager.h"

void GDPRMenu::Describe(wk::TypeBuilder<GDPRMenu>& t) {
    DescribeMenu(t);
    t.Op("BT_Ok", &GDPRMenu::BT_Ok)
        .Op("BT_Terms", &GDPRMenu::BT_Terms)
        .Op("BT_Privacy", &GDPRMenu::BT_Privacy);
}

void GDPRMenu::Show() {
    wk::Prefs& prefs = engine().prefs();
    if (prefs.GetInt(kConsentKey) != 0) return;
    prefs.SetInt(kBootupPromoKey, 0);
    Menu::Show();
}

void GDPRMenu::BT_Ok() {
    // The ad network is told in the same press that stores the answer. Later calls to Show return
    // early and tell it nothing.
    wk::AdNetwork::Of(engine()).SetHasUserConsent(true);
    engine().prefs().SetInt(kConsentKey, 1);
    Close();
    SoundManager::Click();
    SoundManager::PlaySfx("MoveOut", 0.5f, "sound", false, 2);
}

void GDPRMenu::BT_Terms() {
    SoundManager::Click();
    if (LinksManager* links = LinksManager::instance.get()) links->TermsConditions();
}

void GDPRMenu::BT_Privacy() {
    SoundManager::Click();
    if (LinksManager* links = LinksManager::instance.get()) links->PrivacyPolicy();
}

WK_COMPONENT(GDPRMenu)
