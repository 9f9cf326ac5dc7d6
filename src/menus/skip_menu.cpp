#include "menus/skip_menu.h"

#include "flow/game_manager.h"
#include "level/level_context.h"
#include "sound/sound_manager.h"

void SkipMenu::Show() {
    Menu::Show();
    SetPlayStopped(true);
}

void SkipMenu::BT_OK() {
    SoundManager::Click();
    Close();
    // with the ads manager: AdsManager::instance->ShowRewardedVideo("skip"); a reward calls
    //   GameManager::SkipLevel. Until then no video can be had, which is the no-video notice
    //   (closing it gives taps back).
    if (!RewardedVideoReady())
        if (GameManager* g = GameManager::instance.get()) g->NoVideo();
}

void SkipMenu::BT_Close() {
    SoundManager::Click();
    Close();
    SetPlayStopped(false);
}

WK_COMPONENT(SkipMenu)
