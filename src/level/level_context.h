#pragma once
// Where a level meets the rest of the game.
//
// A level scene runs either inside the game (loaded into the main scene, with the game manager,
// menus, analytics, achievements and ads around it) or on its own (opened by itself during
// development: no menus, no reports; R restarts it, a loss restarts it at once).
//
// Branches that still wait on a screen or service of the game are marked "// inside the game:"
// (or "with the …:") at each call site, with the calls they make listed.
#include <string>

// True when a live game manager exists on this thread's engine.
bool InsideGame();

// The level as analytics name it: stage and level in plain decimal, "2_7".
std::string LevelText(int stage, int level);

// Whether a rewarded video can be shown now. False without an ads manager (a level on its own),
// so the buttons that offer one stay hidden.
bool RewardedVideoReady();

// Stops or resumes play: the game-time scale (0 or 1) and the level controller's taps together.
void SetPlayStopped(bool stopped);

// A level sound effect: volume `volume`, ID "sound", no loop, channel 1. Silent while no sound
// manager exists or effects are muted.
void PlayLevelSfx(const std::string& name, float volume = 1);
