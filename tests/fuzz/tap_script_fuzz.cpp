// The tap script of `--taps` as the `run` command takes it: the parse, its text form, the check
// of the named objects against a shipped level, and a short run that makes the taps (objects by
// path or name, points through the level view); then the same script played by the game's own
// script player, whose button presses name scenes and paths.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "level/runner/level_run.h"
#include "level/runner/tap_script.h"
#include "platform/core/engine.h"
#include "platform/core/load_error.h"
#include "support/scratch_home.h"

namespace {

// Seven tappable objects, sand among them; small enough for many runs a second.
constexpr const char* kLevel = "Level_1_17";
// Long enough for the taps early in a script to land and their objects to react.
constexpr double kRunSeconds = 0.5;

std::unique_ptr<LevelRunner> runner;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::ScratchHome::Get();
    wk::Engine::SetDefaultSceneFolders({"scenes", "levels"});
    runner = std::make_unique<LevelRunner>(kLevel);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::optional<TapScript> script = TapScript::Parse(text, error);
    if (!script) {
        if (error.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    // Its text form reads back as itself (the form the solver stores and prints).
    const std::string once = script->ToText();
    std::optional<TapScript> again = TapScript::Parse(once, error);
    if (!again || again->ToText() != once) std::abort();
    for (const ScriptTap& t : script->taps) (void)t.Describe();

    if (runner->CheckTargets(*script).empty()) {
        const RunResult result = runner->Run(*script, kRunSeconds);
        if (result.tapsMade > script->taps.size()) std::abort();
        (void)result.ToJson();
    }

    // The game's player on the level scene alone: a press names a scene and a button in it.
    wk::Engine engine;
    try {
        engine.LoadScene(kLevel, wk::LoadMode::Single);
    } catch (const wk::LoadError&) {
        std::abort();  // a shipped level
    }
    ScriptPlayer player(*script);
    for (double t = 0; t < kRunSeconds; t += engine.virtualFrameDelta) {
        if (!player.BeforeFrame(engine)) {
            if (player.error().empty()) std::abort();
            break;
        }
        engine.Frame();
    }
    return 0;
}
