/*
 * Binds the credits buttons and ties the tap count to one showing: Show sets it back to zero, so
 * taps from an earlier visit do not add up.
 */
#include "menus/credits_menu.h"

#include "menus/menu_manager.h"
#include "sound/sound_manager.h"

void CreditsMenu::Describe(wk::TypeBuilder<CreditsMenu>& t) {
    DescribeMenu(t);
    t.Setting("debugTapCount", &CreditsMenu::debugTapCount)
        .Op("BT_Trick", &CreditsMenu::BT_Trick)
        .Op("BT_Close", &CreditsMenu::BT_Close);
}

void CreditsMenu::Show() {
    Menu::Show();
    trick = 0;
}

void CreditsMenu::BT_Close() {
    SoundManager::Click();
    Close();
    // Close leaves trick as it is, so the count can still be read here.
    if (trick == debugTapCount)
        if (MenuManager* menus = MenuManager::instance.get()) MenuManager::Show(menus->debugMenu);
}

WK_COMPONENT(CreditsMenu)
