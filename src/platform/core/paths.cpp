/*
 * Locates the asset folders from the running executable and chooses the player's data folder.
 * Environment variables are looked at on each call and go before the search, whose result is kept
 * for the life of the process. The data folder is chosen on first use under g_mutex, unless
 * SetUserData has set it.
 */
#include "platform/core/paths.h"

#include <cstdlib>
#include <fstream>
#include <mutex>

namespace fs = std::filesystem;

namespace wk::paths {
namespace {
std::mutex g_mutex;
fs::path g_userData;

fs::path Env(const char* name) {
    const char* v = std::getenv(name);
    // A variable that is set but empty counts as unset.
    return (v && *v) ? fs::path(v) : fs::path();
}

fs::path Executable() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // An empty path signals failure; FindAssetDirs answers it with nothing.
    return ec ? fs::path() : exe;
}

// Found once: the executable does not move while it runs.
const std::optional<AssetDirs>& Found() {
    static const std::optional<AssetDirs> found = FindAssetDirs(Executable());
    return found;
}
}  // namespace

std::optional<AssetDirs> ReadBuildTreeMarker(const fs::path& file) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    AssetDirs dirs;
    std::string line;
    // A handful of short lines; anything longer is not ours.
    for (int n = 0; n < 16 && std::getline(in, line); ++n) {
        // rfind with position 0 tests for a prefix only; 7 is the length of "assets=". If a key is
        // repeated, the last line wins.
        if (line.rfind("assets=", 0) == 0) dirs.assets = line.substr(7);
        if (line.rfind("generated=", 0) == 0) dirs.generated = line.substr(10);
    }
    if (dirs.assets.empty() || dirs.generated.empty()) return std::nullopt;
    return dirs;
}

fs::path InstalledDataDir(const fs::path& exe) {
    // Resolved as text, without touching the disk: /opt/x/bin/run gives /opt/x/share/wakeup.
    return (exe.parent_path() / ".." / "share" / "wakeup").lexically_normal();
}

std::optional<AssetDirs> FindAssetDirs(const fs::path& exe) {
    if (exe.empty()) return std::nullopt;
    std::error_code ec;
    fs::path dir = exe.parent_path();
    for (int up = 0; up < 3 && !dir.empty(); ++up, dir = dir.parent_path()) {
        if (auto dirs = ReadBuildTreeMarker(dir / kBuildTreeMarker)) return dirs;
        // The parent of the root is the root itself, so going on would search the same folder
        // again.
        if (dir == dir.root_path()) break;
    }
    fs::path installed = InstalledDataDir(exe);
    if (fs::is_directory(installed / "scenes", ec)) return AssetDirs{installed, installed};
    return std::nullopt;
}

fs::path Assets() {
    if (fs::path env = Env("WAKEUP_ASSETS"); !env.empty()) return env;
    return Found() ? Found()->assets : InstalledDataDir(Executable());
}

fs::path GeneratedAssets() {
    if (fs::path env = Env("WAKEUP_GEN_ASSETS"); !env.empty()) return env;
    return Found() ? Found()->generated : InstalledDataDir(Executable());
}

bool AssetsFound() {
    // Tells only whether the variable is set, not whether the folder it names exists.
    return !Env("WAKEUP_ASSETS").empty() || Found().has_value();
}

fs::path UserData() {
    std::lock_guard lock(g_mutex);
    if (g_userData.empty()) {
        const char* xdg = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        if (xdg && *xdg)
            g_userData = fs::path(xdg) / "wakeup";
        else if (home && *home)
            g_userData = fs::path(home) / ".local/share/wakeup";
        else
            g_userData = fs::temp_directory_path() / "wakeup";
    }
    std::error_code ec;
    // Errors are ignored here, so the path is returned even if the folder could not be made;
    // writing to it then fails at the caller.
    fs::create_directories(g_userData, ec);
    return g_userData;
}

void SetUserData(const fs::path& dir) {
    std::lock_guard lock(g_mutex);
    // An empty dir brings back the default choice at the next UserData call.
    g_userData = dir;
}

}  // namespace wk::paths
