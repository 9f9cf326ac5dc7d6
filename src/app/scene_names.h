#pragma once
// What the commands say about a scene name that loads nothing.
#include <string>
#include <vector>

namespace wk {
class Engine;
}

namespace app {

// Level_S_L: played with the level's own rules (sound, next level, tap scripts).
bool IsLevelName(const std::string& scene);
// Every scene `engine` can load by name, sorted, levels in stage and level order.
std::vector<std::string> SceneNames(const wk::Engine& engine);
// Empty when `name` is a scene of `engine`. Otherwise the message: the name in the right case
// when only the case is wrong, else the nearest names, else what there is.
std::string MissingScene(const wk::Engine& engine, const std::string& name);
// True when `name` is a scene of `engine`; otherwise says so on stderr.
bool SceneFound(const wk::Engine& engine, const std::string& name);

}  // namespace app
