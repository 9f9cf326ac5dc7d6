/*
 * Opens the other screens and outside pages from the main menu, and prepares the scene whenever
 * the menu is shown. Settings, rating, awards and quit come up without hiding this menu; only
 * starting play hides it, and that goes through the shutter. Managers are fetched through their
 * instance handles at each use, so a missing one just drops its step.
 */
#include "menus/main_menu.h"

#include "flow/background.h"
#include "menus/menu_manager.h"
#include "services/ads_manager.h"
#include "services/links_manager.h"
#include "services/social_manager.h"
#include "sound/sound_manager.h"

void MainMenu::Describe(wk::TypeBuilder<MainMenu>& t) {
    DescribeMenu(t);
    t.Setting("repairedNotice", &MainMenu::repairedNotice)
        .Op("BT_PlayGame", &MainMenu::BT_PlayGame)
        .Op("BT_Facebook", &MainMenu::BT_Facebook)
        .Op("BT_RateIt", &MainMenu::BT_RateIt)
        .Op("BT_Settings", &MainMenu::BT_Settings)
        .Op("BT_MoreGames", &MainMenu::BT_MoreGames)
        .Op("BT_Score", &MainMenu::BT_Score)
        .Op("BT_Awards", &MainMenu::BT_Awards)
        .Op("BT_Quit", &MainMenu::BT_Quit)
        .Op("BT_Trick", &MainMenu::BT_Trick);
}

void MainMenu::Show() {
    MenuManager* menus = MenuManager::instance.get();
    if (menus) MenuManager::Show(menus->gdprMenu);
    Menu::Show();
    // Asked after Menu::Show, when the screen that holds the notice in the layout is already
    // active.
    if (ProgressNotice* notice = repairedNotice.get()) notice->ShowIfRepaired();
    Background::Set(0);
    // Uncovering comes last, so the consent screen, the menu and the backdrop are in place before
    // the player sees them.
    if (menus)
        if (Shutter* s = menus->shutter.get()) s->Hide(0.2f, nullptr, 0);
}

void MainMenu::BT_PlayGame() {
    SoundManager::Click();
    if (MenuManager* menus = MenuManager::instance.get())
        if (Shutter* s = menus->shutter.get()) {
            // The callback may run after this call has returned, so it holds a handle instead of a
            // bare pointer and does nothing if the menu is gone by then.
            wk::Handle<MainMenu> self(this);
            s->Show(
                [self] {
                    if (self) self->sh_BT_PlayGame();
                },
                0);
        }
}

// Second half of BT_PlayGame, run from the shutter's callback so that the change of screens is
// covered. It is also the point where the banner is first asked for on the way into play.
void MainMenu::sh_BT_PlayGame() {
    Hide();
    if (AdsManager* ads = AdsManager::instance.get()) ads->ShowBanner();
    if (MenuManager* menus = MenuManager::instance.get()) MenuManager::Show(menus->stageMenu);
}

void MainMenu::BT_Facebook() {
    SoundManager::Click();
    if (LinksManager* links = LinksManager::instance.get()) links->Facebook();
    // The routine is started on the social manager, not on this menu, and independently of whether
    // the links manager was there to open the page.
    if (SocialManager* social = SocialManager::instance.get())
        social->StartRoutine(social->c_ReportAchievemnt("Follower"));
}

void MainMenu::BT_RateIt() {
    SoundManager::Click();
    if (MenuManager* menus = MenuManager::instance.get()) MenuManager::Show(menus->rateMenu);
}

void MainMenu::BT_Settings() {
    SoundManager::Click();
    if (MenuManager* menus = MenuManager::instance.get()) MenuManager::Show(menus->settingsMenu);
}

void MainMenu::BT_MoreGames() {
    SoundManager::Click();
    if (LinksManager* links = LinksManager::instance.get()) links->MoreGames();
}

void MainMenu::BT_Score() {
    SoundManager::Click();
    SocialManager::BT_ShowLiderboard("");
}

void MainMenu::BT_Awards() {
    SoundManager::Click();
    if (MenuManager* menus = MenuManager::instance.get()) MenuManager::Show(menus->awardsMenu);
}

void MainMenu::BT_Quit() {
    SoundManager::Click();
    if (MenuManager* menus = MenuManager::instance.get()) MenuManager::Show(menus->quitMenu);
}

WK_COMPONENT(MainMenu)
