#include "menus/skip_menu.h"

#include "flow/game_manager.h"
#include "level/level_context.h"
#include "services/ads_manager.h"
#include "sound/sound_manager.h"

void SkipMenu::Show() {
    Menu::Show();
    SetPlayStopped(true);
}

void SkipMenu::BT_OK() {
    SoundManager::Click();
    Close();
    // A reward calls GameManager::SkipLevel. Without a video to show, the no-video notice
    // (closing it gives taps back).
    if (!RewardedVideoReady()) {
        if (GameManager* g = GameManager::instance.get()) g->NoVideo();
        return;
    }
    AdsManager::instance->ShowRewardedVideo("skip");
}

void SkipMenu::BT_Close() {
    SoundManager::Click();
    Close();
    SetPlayStopped(false);
}

WK_COMPONENT(SkipMenu)
