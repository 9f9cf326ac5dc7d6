#pragma once
// Plays a level headless on the virtual clock with a tap script, until its outcome or a time
// limit. One run = one fresh engine on the calling thread, so runs repeat frame for frame.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "level/runner/outcome.h"
#include "level/runner/tap_script.h"

namespace wk {
class Engine;
class GameObject;
class Scene;
}  // namespace wk

struct RunResult {
    std::string level;
    LevelOutcome::Kind outcome = LevelOutcome::Kind::None;
    double seconds = 0;  // game time at the end
    std::uint64_t frame = 0;
    bool stars[3] = {false, false, false};
    TapScript taps;
    std::size_t tapsMade = 0;  // the first this many taps of `taps` came before the run ended

    int StarCount() const { return stars[0] + stars[1] + stars[2]; }
    std::string OutcomeText() const;
    std::string ToJson() const;  // one line
};

// An object with a component that takes taps.
bool IsTappable(const wk::GameObject& o);
// A finger's tap on an active object: every one of its components hears it.
void TapObject(wk::GameObject& obj);
// "Level_<stage>_<number>": the scene of a level.
bool IsLevelScene(const wk::Scene& s);

// Makes the taps of `script` from index `next` whose time has come on `engine`'s game clock, and
// moves `next` past them. Call it before each frame.
void ApplyDueTaps(wk::Engine& engine, const TapScript& script, std::size_t& next);

// Plays a script in a run of the game (or any scene that loads levels): presses on their real
// clock, level taps on the game clock of the level scene loaded now (see tap_script.h). One
// player per run; call BeforeFrame before each frame.
class ScriptPlayer {
  public:
    explicit ScriptPlayer(const TapScript& script);

    // Makes the presses and taps that are due. False when an entry names what is not there (no
    // such scene, object or button): `error()` says which, and the run should end. A press on a
    // hidden or disabled button is not an error: it goes to `onNote` and is not made.
    bool BeforeFrame(wk::Engine& engine);
    const std::string& error() const { return error_; }
    std::function<void(const std::string&)> onNote;
    // Entries not yet made.
    std::size_t Left() const {
        return presses_.taps.size() - nextPress_ + taps_.taps.size() - nextTap_;
    }

  private:
    bool Press(wk::Engine& engine, const ScriptTap& p);

    TapScript presses_, taps_;
    std::size_t nextPress_ = 0, nextTap_ = 0;
    int levelScene_ = 0;  // id of the level scene the tap clock counts from; 0: none yet
    double levelStart_ = 0;
    std::string error_;
};

class LevelRunner {
  public:
    // Reads the level file once, looking in `sceneDirs` before the engine's own scene folders;
    // throws wk::LoadError when it is missing or broken.
    explicit LevelRunner(const std::string& level,
                         std::vector<std::filesystem::path> sceneDirs = {});
    // A level given as its scene document (tests, tools), read as if from "<level>.json".
    LevelRunner(const std::string& level, const nlohmann::json& doc);
    ~LevelRunner();

    const std::string& level() const { return level_; }
    // Objects a script may tap: every object with a tappable component, by path, in scene order.
    std::vector<std::string> Tappables() const;
    // The winning script stored with the level ("meta": {"solution": "..."}), or empty.
    std::string StoredSolution() const;
    // Empty when every object the script names exists in the level and can be tapped; else the
    // message, which lists the objects that can.
    std::string CheckTargets(const TapScript& script) const;

    // Plays until the outcome or exactly `maxSeconds` of virtual time (a last frame shorter
    // than the others lands on it). `eachFrame`, when given, is called after every frame (tools
    // tracing a run).
    RunResult Run(const TapScript& script, double maxSeconds = 30,
                  const std::function<void(wk::Engine&)>& eachFrame = {}) const;

  private:
    // A fresh engine with the level loaded, as every run starts.
    void Load(wk::Engine& engine) const;

    std::string level_, file_;
    std::vector<std::filesystem::path> sceneDirs_;
    std::shared_ptr<const nlohmann::json> doc_;
};
