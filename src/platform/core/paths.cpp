#include "platform/core/paths.h"

#include <cstdlib>
#include <mutex>

namespace wk::paths {
namespace {
std::mutex g_mutex;
std::filesystem::path g_userData;

std::filesystem::path FromEnv(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return (v && *v) ? std::filesystem::path(v) : std::filesystem::path(fallback);
}
}  // namespace

std::filesystem::path Assets() {
    return FromEnv("WAKEUP_ASSETS", WAKEUP_ASSET_DIR);
}
std::filesystem::path GeneratedAssets() {
    return FromEnv("WAKEUP_GEN_ASSETS", WAKEUP_GEN_ASSET_DIR);
}

std::filesystem::path UserData() {
    std::lock_guard lock(g_mutex);
    if (g_userData.empty()) {
        const char* xdg = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        if (xdg && *xdg)
            g_userData = std::filesystem::path(xdg) / "wakeup";
        else if (home && *home)
            g_userData = std::filesystem::path(home) / ".local/share/wakeup";
        else
            g_userData = std::filesystem::temp_directory_path() / "wakeup";
    }
    std::error_code ec;
    std::filesystem::create_directories(g_userData, ec);
    return g_userData;
}

void SetUserData(const std::filesystem::path& dir) {
    std::lock_guard lock(g_mutex);
    g_userData = dir;
}

}  // namespace wk::paths
