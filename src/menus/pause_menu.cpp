#include "menus/pause_menu.h"

#include "flow/game_manager.h"
#include "level/level_context.h"
#include "services/ads_manager.h"
#include "sound/sound_manager.h"

void PauseMenu::Show() {
    Menu::Show();
    SetPlayStopped(true);
}

void PauseMenu::BT_UnPause() {
    SoundManager::Click();
    Close();
    SetPlayStopped(false);
}

void PauseMenu::BT_Restart() {
    SoundManager::Click();
    // Hiding the win screen in the restart transition sets game time running again.
    if (GameManager* g = GameManager::instance.get()) g->ads_Restart();
}

void PauseMenu::BT_Menu() {
    SoundManager::Click();
    if (AdsManager* ads = AdsManager::instance.get())
        ads->ShowInterstitial(StateAfterAd::Exit);  // its exit event calls ads_Exit
    else if (GameManager* g = GameManager::instance.get())
        g->ads_Exit();
}

WK_COMPONENT(PauseMenu)
