/*
 * Tells level names from other scene names, lists the scenes that can be found, and words the
 * message for a name that cannot. LevelNumbers is the one test behind IsLevelName, the sort order
 * and the ranges. MissingScene tries the narrowest answer first: a name that differs only in case,
 * then the level ranges for a level-shaped name, then up to three near names, then the full list.
 * Its empty result means the scene exists, which SceneFound turns into true.
 */
#include "app/scene_names.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string_view>

#include "platform/core/engine.h"

namespace app {
namespace {

// "Level_S_L", S and L of 1 to 4 digits: its stage and level. Read by hand: a regular expression
// costs more to compile than a headless level run spends on its first frames.
std::optional<std::pair<int, int>> LevelNumbers(std::string_view name) {
    auto number = [&name](int& out) {
        std::size_t n = 0;
        out = 0;
        // Reading a fifth digit makes the length test fail, so "Level_12345_1" is no level, and
        // stopping there keeps `out` below 100000.
        while (n < name.size() && n < 5 && name[n] >= '0' && name[n] <= '9')
            out = out * 10 + (name[n++] - '0');
        // `name` is captured by reference, so the next test starts after the digits.
        name.remove_prefix(n);
        return n >= 1 && n <= 4;
    };
    int stage = 0, level = 0;
    if (!name.starts_with("Level_")) return std::nullopt;
    name.remove_prefix(6);
    if (!number(stage) || !name.starts_with('_')) return std::nullopt;
    name.remove_prefix(1);
    if (!number(level) || !name.empty()) return std::nullopt;
    return std::pair(stage, level);
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::size_t EditDistance(const std::string& a, const std::string& b) {
    // One row stands for the whole table: before round i, row[j] is the distance from the first
    // i-1 letters of `a` to the first j of `b`. `diagonal` saves the upper-left entry, which the
    // row has already overwritten. "demo" to "dmo" gives 1.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// Level_1_2 before Level_1_10 before Level_2_1; other names alphabetically, before the levels.
bool SceneOrder(const std::string& a, const std::string& b) {
    const auto la = LevelNumbers(a), lb = LevelNumbers(b);
    if (la.has_value() != lb.has_value()) return lb.has_value();
    if (!la) return a < b;
    return *la < *lb;
}

// "A, B or C" (`last` is " or " or " and ").
std::string Join(const std::vector<std::string>& names, const char* last) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i)
        out += (i == 0 ? "" : i + 1 == names.size() ? last : ", ") + names[i];
    return out;
}

// "Level_1_1 to Level_1_12, Level_2_1 to Level_2_30": the levels by stage.
std::string LevelRanges(const std::vector<std::string>& names) {
    std::map<int, std::pair<int, int>> stages;
    for (auto& n : names) {
        const auto numbers = LevelNumbers(n);
        if (!numbers) continue;
        const auto [stage, level] = *numbers;
        // The first level of a stage sets both ends and later ones widen them: levels 1, 2 and 12
        // of stage 1 give "Level_1_1 to Level_1_12".
        auto [it, fresh] = stages.try_emplace(stage, level, level);
        it->second.first = std::min(it->second.first, level);
        it->second.second = std::max(it->second.second, level);
    }
    std::string out;
    for (auto& [stage, range] : stages) {
        auto name = [s = stage](int l) {
            return "Level_" + std::to_string(s) + "_" + std::to_string(l);
        };
        out += (out.empty() ? "" : ", ") + name(range.first);
        if (range.second != range.first) out += " to " + name(range.second);
    }
    return out;
}

}  // namespace

bool IsLevelName(const std::string& scene) {
    return LevelNumbers(scene).has_value();
}

std::vector<std::string> SceneNames(const wk::Engine& engine) {
    std::set<std::string> found;
    for (auto& dir : engine.sceneDirs()) {
        // With an error code instead of exceptions, a folder that is missing or unreadable adds no
        // names and the others are still read.
        std::error_code ec;
        for (auto it = std::filesystem::directory_iterator(dir, ec);
             !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
            const auto& p = it->path();
            // Kept only if the engine finds the name too, so a listed scene is one it can look up.
            if (p.extension() == ".json" && !engine.FindSceneFile(p.stem().string()).empty())
                found.insert(p.stem().string());
        }
    }
    std::vector<std::string> names(found.begin(), found.end());
    // The set is in plain text order, which puts Level_1_10 before Level_1_2.
    std::sort(names.begin(), names.end(), SceneOrder);
    return names;
}

std::string MissingScene(const wk::Engine& engine, const std::string& name) {
    if (!engine.FindSceneFile(name).empty()) return "";
    // Shaped like a level in any case: the list of levels says more than the nearest names
    // (Level_9_9 is one letter from Level_1_9, Level_2_9, ...).
    const bool level = std::regex_match(Lower(name), std::regex("level_[0-9]+_[0-9]+"));
    const std::string said =
        std::string("no ") + (level ? "level" : "scene") + " named \"" + name + "\"";
    const std::vector<std::string> names = SceneNames(engine);
    for (auto& n : names)
        if (Lower(n) == Lower(name))
            return said + " (names are case-sensitive): did you mean " + n + "?";

    std::vector<std::string> scenes, levels;
    for (auto& n : names) (IsLevelName(n) ? levels : scenes).push_back(n);
    if (level) {
        if (levels.empty()) return said + "; there are no levels";
        return said + "; the levels are " + LevelRanges(levels);
    }
    std::vector<std::string> near;
    // A third of the length, but at least 2: "Demo" allows 2 edits, a name of 12 letters 4. With
    // more than three hits the full list is given instead.
    const std::size_t within = std::max<std::size_t>(2, name.size() / 3);
    for (auto& n : names)
        if (EditDistance(Lower(n), Lower(name)) <= within) near.push_back(n);
    if (!near.empty() && near.size() <= 3)
        return said + "; did you mean " + Join(near, " or ") + "?";
    std::string what = said + ";";
    if (!scenes.empty()) what += " the scenes are " + Join(scenes, " and ");
    if (!levels.empty())
        what += (scenes.empty() ? " the levels are " : "; the levels ") + LevelRanges(levels);
    return what;
}

bool SceneFound(const wk::Engine& engine, const std::string& name) {
    std::string missing = MissingScene(engine, name);
    if (!missing.empty()) std::cerr << "wakeup: " << missing << "\n";
    return missing.empty();
}

}  // namespace app
