#include "menus/skip_menu.h"

#include "flow/game_manager.h"
#include "level/level_context.h"
#include "menus/win_menu.h"
#include "platform/core/engine.h"
#include "platform/core/routine.h"
#include "platform/sdk/ad_network.h"
#include "services/ads_manager.h"
#include "sound/sound_manager.h"

namespace {

// A video closed before it pays skips nothing: the level plays on where this screen stopped it.
// (One that pays shows the win screen instead.)
wk::Routine PlayOnAfterAnUnpaidVideo(wk::Engine& engine) {
    const wk::AdNetwork& network = wk::AdNetwork::Of(engine);
    while (network.panel() == wk::AdNetwork::Panel::Rewarded) co_await wk::NextFrame{};
    const WinMenu* win = WinMenu::Current();
    if (!win || !win->onScene) SetPlayStopped(false);
}

}  // namespace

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
    // The game manager outlives this screen, which closes now.
    if (GameManager* g = GameManager::instance.get())
        g->StartRoutine(PlayOnAfterAnUnpaidVideo(engine()));
}

void SkipMenu::BT_Close() {
    SoundManager::Click();
    Close();
    SetPlayStopped(false);
}

WK_COMPONENT(SkipMenu)
