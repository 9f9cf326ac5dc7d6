#include "level/level_context.h"

#include "sound/sound_manager.h"

bool InsideGame() {
    // inside the game: return static_cast<bool>(GameManager::instance);
    return false;
}

std::string LevelText(int stage, int level) {
    return std::to_string(stage) + "_" + std::to_string(level);
}

void PlayLevelSfx(const std::string& name, float volume) {
    SoundManager::PlaySfx(name, volume, "sound", false, 1);
}
