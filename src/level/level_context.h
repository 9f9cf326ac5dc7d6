#pragma once
// Where a level meets the rest of the game.
//
// A level scene runs either inside the game (loaded into the main scene, with the game manager,
// menus, analytics, achievements and ads around it) or on its own (opened by itself during
// development: no menus, no reports; R restarts it, a loss restarts it at once).
//
// The game manager does not exist yet, so every level currently plays on its own. The branches
// that talk to it are marked "// inside the game:" at each call site, with the calls they make
// listed, so the game-flow work can fill them in one by one.
#include <string>

// True when a live game manager exists (GameManager::instance reads live).
bool InsideGame();

// The level as analytics name it: stage and level in plain decimal, "2_7".
std::string LevelText(int stage, int level);

// A level sound effect: volume `volume`, ID "sound", no loop, channel 1. Silent while no sound
// manager exists or effects are muted.
void PlayLevelSfx(const std::string& name, float volume = 1);
