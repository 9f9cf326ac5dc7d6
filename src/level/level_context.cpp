#include "level/level_context.h"

#include "flow/game_manager.h"
#include "level/universe.h"
#include "platform/core/engine.h"
#include "services/ads_manager.h"
#include "sound/sound_manager.h"

bool InsideGame() {
    // A level run by a tool in a nested engine on the same thread plays on its own.
    GameManager* g = GameManager::instance.get();
    return g && &g->engine() == wk::Engine::CurrentOrNull();
}

bool RewardedVideoReady() {
    AdsManager* ads = AdsManager::instance.get();
    return ads && ads->IsRewardedVideoReady();
}

void SetPlayStopped(bool stopped) {
    if (wk::Engine* e = wk::Engine::CurrentOrNull()) e->time().timeScale = stopped ? 0 : 1;
    if (Universe* u = Universe::instance.get()) u->canTap = !stopped;
}

std::string LevelText(int stage, int level) {
    return std::to_string(stage) + "_" + std::to_string(level);
}

void PlayLevelSfx(const std::string& name, float volume) {
    SoundManager::PlaySfx(name, volume, "sound", false, 1);
}
