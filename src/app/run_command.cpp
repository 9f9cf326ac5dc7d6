#include <chrono>
#include <iostream>
#include <thread>

#include "app/commands.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite_cache.h"

namespace app {
namespace {

bool LoadFirstScene(wk::Engine& engine, const std::string& scene) {
    try {
        engine.LoadScene(scene);
        return true;
    } catch (const wk::LoadError& e) {
        std::cerr << "wakeup: " << e.what() << "\n";
        return false;
    }
}

// The window build: the system clock, frames until the window is closed.
int RunWindow(const RunOptions& o, const CommonOptions& common) {
    wk::Engine engine(std::make_unique<wk::SystemClock>());
    for (auto& d : o.sceneDirs) engine.AddSceneDir(d);
    auto& renderer = engine.Service<wk::Renderer>();
    wk::WindowOptions window;
    window.fullscreen = common.fullscreen;
    if (!renderer.OpenWindow(window)) {
        std::cerr << "wakeup: cannot open a window (is there a display?); try --headless\n";
        return 1;
    }
    if (!LoadFirstScene(engine, o.scene)) return 1;

    using Clock = std::chrono::steady_clock;
    constexpr auto kFrame = std::chrono::microseconds(16667);
    bool shotRequested = false;
    while (!engine.quitRequested()) {
        auto start = Clock::now();
        engine.Frame();
        if (!o.screenshotPath.empty()) {
            if (!shotRequested && engine.time().realtime >= o.screenshotAfter) {
                renderer.SavePng(o.screenshotPath);  // written by the next frame's draw
                shotRequested = true;
            } else if (shotRequested && !renderer.capturePending()) {
                std::cout << "wakeup: saved " << o.screenshotPath << "\n";
                break;
            }
        }
        // Vsync usually paces us; without it (software output) keep to about 60 frames a
        // second, and idle more while minimised or in the background.
        auto budget = engine.appPaused() ? kFrame * 6 : kFrame;
        auto spent = Clock::now() - start;
        if (spent < budget) std::this_thread::sleep_for(budget - spent);
    }
    return 0;
}

}  // namespace

void ApplyCommon(const CommonOptions& o) {
    if (!o.dataDir.empty()) wk::paths::SetUserData(o.dataDir);
    wk::Log::SetFile(wk::paths::UserData() / "wakeup.log");
}

int Run(const RunOptions& o, const CommonOptions& common) {
    for (auto& d : o.artDirs) wk::ArtLibrary::AddSearchDir(d);
    if (!o.headless) return RunWindow(o, common);
    wk::Engine engine;  // virtual clock: every headless run is repeatable
    for (auto& d : o.sceneDirs) engine.AddSceneDir(d);
    if (!LoadFirstScene(engine, o.scene)) return 1;
    engine.RunFor(o.seconds);
    return 0;
}

int PlayGame(const CommonOptions& /*common*/) {
    std::cerr << "wakeup: the full game is not available yet; try: wakeup run Demo --headless\n";
    return 1;
}

}  // namespace app
