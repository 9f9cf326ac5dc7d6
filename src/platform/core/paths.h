#pragma once
// Where things live: read-only assets (the source data folder and the generated assets of the
// build) and the writable data folder of the player (preferences, log, service records).
#include <filesystem>
#include <string>

namespace wk::paths {

// Source data: scenes/, prefabs/, levels/, anim/, art/, text/, sounds/ (recipes), config/.
// $WAKEUP_ASSETS overrides the built-in location.
std::filesystem::path Assets();
// Generated at build time: fonts/, sounds/ (clips). $WAKEUP_GEN_ASSETS overrides.
std::filesystem::path GeneratedAssets();

// The player's data folder: set by --data-dir, else $XDG_DATA_HOME/wakeup, else
// ~/.local/share/wakeup. Created on first use.
std::filesystem::path UserData();
void SetUserData(const std::filesystem::path& dir);

}  // namespace wk::paths
