/*
 * Turns the settings buttons into calls on the managers that do the work, each after a click
 * sound. The screen keeps no settings of its own: language goes to LocalisationManager, links to
 * LinksManager and sign-in to SocialManager. Buttons that need a manager's instance do nothing
 * more when there is none.
 */
#include "menus/settings_menu.h"

#include "localisation/localisation_manager.h"
#include "menus/menu_manager.h"
#include "services/links_manager.h"
#include "services/social_manager.h"
#include "sound/sound_manager.h"

void SettingsMenu::Describe(wk::TypeBuilder<SettingsMenu>& t) {
    DescribeMenu(t);
    t.Setting("privacy", &SettingsMenu::privacy)
        .Op("BT_Close", &SettingsMenu::BT_Close)
        .Op("BT_LanguageNext", &SettingsMenu::BT_LanguageNext)
        .Op("BT_LanguagePrev", &SettingsMenu::BT_LanguagePrev)
        .Op("BT_Credits", &SettingsMenu::BT_Credits)
        .Op("BT_Privacy", &SettingsMenu::BT_Privacy)
        .Op("BT_Awards", &SettingsMenu::BT_Awards)
        .Op("BT_SignIn", &SettingsMenu::BT_SignIn);
}

void SettingsMenu::Awake() {
    Menu::Awake();
    // Overrides the laid-out state of the button; an unset handle is passed over.
    if (wk::GameObject* button = privacy.get()) button->SetActive(true);
}

void SettingsMenu::BT_Close() {
    SoundManager::Click();
    Close();
}

void SettingsMenu::BT_LanguageNext() {
    SoundManager::Click();
    LocalisationManager::NextLangugage();
}

void SettingsMenu::BT_LanguagePrev() {
    SoundManager::Click();
    LocalisationManager::PrevLangugage();
}

void SettingsMenu::BT_Credits() {
    SoundManager::Click();
    // Hidden before the credits are shown, so the two screens do not overlap.
    Hide();
    if (MenuManager* menus = MenuManager::instance.get()) MenuManager::Show(menus->creditsMenu);
}

void SettingsMenu::BT_Privacy() {
    SoundManager::Click();
    if (LinksManager* links = LinksManager::instance.get()) links->PrivacyPolicy();
}

void SettingsMenu::BT_Awards() {
    SoundManager::Click();
    // Called on the class, so unlike LogIn it needs no instance check here.
    SocialManager::BT_ShowAchievements();
}

void SettingsMenu::BT_SignIn() {
    SoundManager::Click();
    if (SocialManager* social = SocialManager::instance.get()) social->LogIn();
}

WK_COMPONENT(SettingsMenu)
