/*
 * Lists the level scenes found in the assets folder, ordered by the stage and level numbers in
 * their names.
 */
#pragma once
// The level files the game ships, by scene name, in stage and level order.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/paths.h"

namespace leveldata {

struct LevelNumber {
    int stage = 0, level = 0;
};

// Level_S_L, or zeros.
inline LevelNumber NumberOf(const std::string& scene) {
    LevelNumber n;
    // sscanf may have set the stage before it failed, as with Level_2_x, so a fresh value is
    // returned instead of n.
    if (std::sscanf(scene.c_str(), "Level_%d_%d", &n.stage, &n.level) != 2) return {};
    return n;
}

inline std::vector<std::string> ShippedLevels() {
    std::vector<std::string> out;
    auto dir = wk::paths::Assets() / "levels";
    if (!std::filesystem::exists(dir)) return out;
    for (auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == ".json") out.push_back(e.path().stem().string());
    // Numbers decide before text: Level_1_10 comes after Level_1_9. Names that don't parse count
    // as 0, 0 and so sort by name among themselves.
    std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
        const LevelNumber x = NumberOf(a), y = NumberOf(b);
        if (x.stage != y.stage) return x.stage < y.stage;
        if (x.level != y.level) return x.level < y.level;
        return a < b;
    });
    return out;
}

}  // namespace leveldata
