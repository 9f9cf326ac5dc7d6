#include <SDL_keycode.h>

#include <iostream>
#include <nlohmann/json.hpp>

#include "app/commands.h"
#include "app/scene_names.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/prefs/prefs.h"
#include "platform/render/frame_pacer.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite_cache.h"

namespace app {
namespace {

// A level played on its own in the window still sounds like the game: a sound manager that
// survives the level's own restarts, playing the level music.
void AddLevelSound(wk::Engine& engine) {
    nlohmann::json doc = {{"objects",
                           {{{"name", "Sound"},
                             {"surviveLoads", true},
                             {"components",
                              {{{"type", "SoundManager"},
                                {"playMusicOnStart", true},
                                {"startMusic", "gameMusic"}}}}}}}};
    engine.LoadSceneFromJson("LevelSound", doc, "built-in", wk::LoadMode::Additive);
}

// Level_S_L → Level_S_(L+1), when that level exists.
std::string NextLevel(const wk::Engine& engine, const std::string& level) {
    auto last = level.rfind('_');
    if (last == std::string::npos) return "";
    std::string next =
        level.substr(0, last + 1) + std::to_string(std::stoi(level.substr(last + 1)) + 1);
    return engine.FindSceneFile(next).empty() ? "" : next;
}

bool LoadFirstScene(wk::Engine& engine, const std::string& scene) {
    if (!SceneFound(engine, scene)) return false;
    try {
        engine.LoadScene(scene);
        return true;
    } catch (const wk::LoadError& e) {
        std::cerr << "wakeup: " << e.what() << "\n";
        return false;
    }
}

// No window: say why, and what works without a display (only commands that exist as written).
void NoWindow(const RunOptions& o, const wk::Log::Capture& why) {
    std::cerr << "wakeup: cannot open a window";
    for (auto& line : why.Lines()) std::cerr << ": " << line;
    std::cerr << "\nwakeup: without a display, run it under a virtual one (xvfb-run -a wakeup ...)"
              << " or play it headless: wakeup run " << o.scene << " --headless\n";
}

// The window build: the system clock, frames until the window is closed.
int RunWindow(const RunOptions& o, const CommonOptions& common) {
    wk::Engine engine(std::make_unique<wk::SystemClock>());
    engine.prefs().Open(wk::Prefs::DefaultFile());  // the player's saves
    for (auto& d : o.sceneDirs) engine.AddSceneDir(d);
    // Before the window: a misspelt name is the thing to mend first.
    if (!SceneFound(engine, o.scene)) return 1;
    auto& renderer = engine.Service<wk::Renderer>();
    wk::WindowOptions window;
    window.fullscreen = common.fullscreen;
    {
        wk::Log::Capture why;
        if (!renderer.OpenWindow(window)) {
            NoWindow(o, why);
            return 1;
        }
    }
    const bool level = IsLevelName(o.scene);
    if (level) AddLevelSound(engine);
    if (!LoadFirstScene(engine, o.scene)) return 1;
    std::string current = o.scene;

    auto* shown = dynamic_cast<wk::WindowTarget*>(&renderer.target());
    const wk::FramePacer pacer = wk::FramePacer::ForWindow(shown ? shown->window() : nullptr);
    bool shotRequested = false;
    while (!engine.quitRequested()) {
        auto start = wk::FramePacer::Clock::now();
        engine.Frame();
        // N moves on to the next level (a win leaves a level standing as it is): once a press,
        // however short.
        if (level && engine.input().KeyPressed(SDLK_n)) {
            if (std::string next = NextLevel(engine, current);
                !next.empty() && LoadFirstScene(engine, next))
                current = next;
        }
        if (!o.screenshotPath.empty()) {
            if (!shotRequested && engine.time().realtime >= o.screenshotAfter) {
                renderer.SavePng(o.screenshotPath);  // written by the next frame's draw
                shotRequested = true;
            } else if (shotRequested && !renderer.capturePending()) {
                std::cout << "wakeup: saved " << o.screenshotPath << "\n";
                break;
            }
        }
        pacer.Wait(start, engine.appPaused());
    }
    return 0;
}

}  // namespace

void ApplyCommon(const CommonOptions& o) {
    if (!o.dataDir.empty()) wk::paths::SetUserData(o.dataDir);
    wk::Log::SetFile(wk::paths::UserData() / "wakeup.log");
    wk::Log::SetEchoToStderr(o.verbose);
}

int Run(const RunOptions& o, const CommonOptions& common) {
    for (auto& d : o.artDirs) wk::ArtLibrary::AddSearchDir(d);
    if (!o.headless) return RunWindow(o, common);
    wk::Engine engine;  // virtual clock: every headless run is repeatable
    engine.prefs().Open(wk::Prefs::DefaultFile());
    for (auto& d : o.sceneDirs) engine.AddSceneDir(d);
    if (!LoadFirstScene(engine, o.scene)) return 1;
    engine.RunFor(o.seconds);
    return 0;
}

int PlayGame(const CommonOptions& common) {
    // Until the menus arrive the game opens on its first level (N: next level, R: restart).
    RunOptions first;
    first.scene = "Level_1_1";
    return RunWindow(first, common);
}

}  // namespace app
