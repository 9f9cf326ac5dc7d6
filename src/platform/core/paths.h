#pragma once
// Where things live: read-only assets (the data folder and the generated assets of the build)
// and the writable data folder of the player (preferences, log, service records).
//
// The read-only folders are found from the executable, never from a path compiled in:
//   - a build tree leaves a marker beside its executables (kBuildTreeMarker) naming the source
//     data folder and the build's generated assets;
//   - an installed executable, <prefix>/bin/wakeup, reads <prefix>/share/wakeup for both.
// $WAKEUP_ASSETS and $WAKEUP_GEN_ASSETS override either.
#include <filesystem>
#include <optional>
#include <string>

namespace wk::paths {

// Source data: scenes/, prefabs/, levels/, anim/, art/, text/, config/.
std::filesystem::path Assets();
// Generated at build time: sounds/ (clips); a fonts/ folder here goes before the system faces.
std::filesystem::path GeneratedAssets();
// True when the assets were found (or named by $WAKEUP_ASSETS); false leaves Assets() at the
// installed location the executable would use, for error messages to name.
bool AssetsFound();

// The player's data folder: set by --data-dir, else $XDG_DATA_HOME/wakeup, else
// ~/.local/share/wakeup. Created on first use.
std::filesystem::path UserData();
void SetUserData(const std::filesystem::path& dir);

// --- how the folders are found, apart for tests
inline constexpr const char* kBuildTreeMarker = "wakeup-build-tree.txt";

struct AssetDirs {
    std::filesystem::path assets;
    std::filesystem::path generated;
};
// The marker's lines "assets=DIR" and "generated=DIR"; nothing when either is missing or the
// file cannot be read.
std::optional<AssetDirs> ReadBuildTreeMarker(const std::filesystem::path& file);
// For an executable at `exe`: the marker in its folder or up to two folders above (tests and
// benchmarks live one level down in the build tree), else <exe folder>/../share/wakeup when it
// holds scenes/; nothing when neither is there.
std::optional<AssetDirs> FindAssetDirs(const std::filesystem::path& exe);
// The installed data folder for an executable at `exe`: <exe folder>/../share/wakeup.
std::filesystem::path InstalledDataDir(const std::filesystem::path& exe);

}  // namespace wk::paths
