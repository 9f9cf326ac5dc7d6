#pragma once
// The preference file as it lies on disk after a kill, read with SQLite directly (not through
// the game's store, which would repair what it finds wrong and so hide it).
#include <filesystem>
#include <map>
#include <string>

namespace soak {

using Rows = std::map<std::string, long long>;  // key → integer value (text values read as 0)

struct FileState {
    bool sound = false;  // opened, PRAGMA integrity_check said "ok" and the table read whole
    std::string problem;
    Rows rows;
};

// An absent file reads as sound and empty.
FileState ReadPrefsFile(const std::filesystem::path& file);

// "stage_<stage><suffix><level>", as the game names a level's keys.
std::string LevelKey(int stage, const char* suffix, int level);

}  // namespace soak
