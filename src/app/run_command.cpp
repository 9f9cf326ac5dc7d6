#include <SDL.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>

#include "app/commands.h"
#include "app/rss_sampler.h"
#include "app/scene_names.h"
#include "flow/preloader.h"
#include "level/runner/level_run.h"
#include "level/runner/outcome.h"
#include "level/runner/random_player.h"
#include "menus/menu_manager.h"
#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"
#include "platform/core/load_error.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/prefs/prefs.h"
#include "platform/render/frame_pacer.h"
#include "platform/render/frame_stats.h"
#include "platform/render/picture_store.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite_cache.h"
#include "platform/sdk/services.h"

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

// The main scene failed to load in the background: said on stderr (the log has it already).
bool BootFailed(const wk::Engine& engine) {
    std::string why = Preloader::BootFailure(engine);
    if (!why.empty()) std::cerr << "wakeup: " << why << "\n";
    return !why.empty();
}

// The main menu is up (the frame just run drew it), however it came to be shown.
bool MainMenuShown() {
    MenuManager* menus = MenuManager::instance.get();
    Menu* main = menus ? menus->mainMenu.get() : nullptr;
    return main && main->onScene;
}

// No window: say why, and what works without a display (only commands that exist as written).
void NoWindow(const RunOptions& o, const wk::Log::Capture& why) {
    std::cerr << "wakeup: cannot open a window";
    for (auto& line : why.Lines()) std::cerr << ": " << line;
    std::cerr << "\nwakeup: without a display, run it under a virtual one (xvfb-run -a wakeup ...)"
              << " or play it headless: wakeup run " << o.scene << " --headless\n";
}

// The phone-service stand-ins serve the game, not a level played alone (nor the solver's).
bool OpenServices(wk::Engine& engine, const RunOptions& o, const CommonOptions& common) {
    if (IsLevelName(o.scene)) return true;
    try {
        wk::Services::Of(engine).OpenForGame(common.deepLink);
        return true;
    } catch (const wk::LoadError& e) {
        std::cerr << "wakeup: " << e.what() << "\n";
        wk::Log::Write(e.what());
        return false;
    }
}

// F11: full screen on the desktop's own resolution, and back.
void ToggleFullscreen(SDL_Window* window) {
    if (!window) return;
    const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        wk::Log::Write(std::string("F11: no full screen switch: ") + SDL_GetError());
    else
        wk::Log::Write(full ? "F11: windowed" : "F11: full screen");
}

// The window build: the system clock, frames until the window is closed.
int RunWindow(const RunOptions& o, const CommonOptions& common, const TapScript& script) {
    // Pictures come and go as buffers of megabytes. glibc raises its mmap threshold after the
    // first such buffer is freed and from then on keeps them on the heap, where freed ones stay
    // resident: a fixed threshold hands each back to the system when it is freed.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // The first screen's pictures are kept rasterised between runs: the next start copies
    // them in instead of making them again.
    wk::PictureStore::SetFolder(wk::PictureStore::DefaultFolder());
    wk::Engine engine(std::make_unique<wk::SystemClock>());
    engine.prefs().Open(wk::Prefs::DefaultFile());  // the player's saves
    if (!OpenServices(engine, o, common)) return 1;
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
    // The sound device starts opening now, in the background, once video is up.
    engine.Service<wk::AudioSystem>();
    const bool level = IsLevelName(o.scene);
    if (level) AddLevelSound(engine);
    if (!LoadFirstScene(engine, o.scene)) return 1;
    std::string current = o.scene;

    auto* shown = dynamic_cast<wk::WindowTarget*>(&renderer.target());
    const wk::FramePacer pacer = wk::FramePacer::ForWindow(shown ? shown->window() : nullptr);
    wk::FrameStats stats;
    bool shotRequested = false;
    // --quit-after-win: the real time the level was won at, once it is.
    double wonAt = -1;
    if (common.quitAfterWin >= 0)
        SetOutcomeListener([&](const LevelOutcome& outcome) {
            if (outcome.kind == LevelOutcome::Kind::Win && wonAt < 0)
                wonAt = engine.time().realtime;
        });
    int exitCode = 0;
    // A script plays in the window as it does headless, on the system clock.
    ScriptPlayer player(script);
    player.onNote = [](const std::string& note) { std::cerr << "wakeup: " << note << "\n"; };
    while (!engine.quitRequested()) {
        auto start = wk::FramePacer::Clock::now();
        if (!player.BeforeFrame(engine)) {
            std::cerr << "wakeup: bad tap script: " << player.error() << "\n";
            exitCode = 1;
            break;
        }
        engine.Frame();  // presents at its end
        if (common.frameStats) stats.Add(start, wk::FramePacer::Clock::now());
        if (BootFailed(engine)) {
            exitCode = 1;
            break;
        }
        if (common.quitAfterMainMenu && MainMenuShown()) break;
        if (wonAt >= 0 && engine.time().realtime - wonAt >= common.quitAfterWin) break;
        if (engine.input().KeyPressed(SDLK_F11))
            ToggleFullscreen(shown ? shown->window() : nullptr);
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
    SetOutcomeListener(nullptr);
    if (common.frameStats) {
        std::cout << stats.Line() << std::endl;
    }
    return exitCode;
}

}  // namespace

bool PlayScript(wk::Engine& engine, const TapScript& script, double seconds,
                const RunOptions* soak) {
    ScriptPlayer player(script);
    player.onNote = [](const std::string& note) { std::cerr << "wakeup: " << note << "\n"; };
    std::optional<RandomPlayer> randomPlayer;
    if (soak && soak->randomPlay) randomPlayer.emplace(*soak->randomPlay);
    RssSampler rss(soak ? soak->sampleRss : 0);
    const double frame = engine.virtualFrameDelta;
    for (;;) {
        const double left = seconds - engine.time().realtime;
        if (!(left > 1e-9) || engine.quitRequested()) break;  // nan: no time
        if (!player.BeforeFrame(engine)) {
            std::cerr << "wakeup: bad tap script: " << player.error() << "\n";
            return false;
        }
        if (randomPlayer) randomPlayer->BeforeFrame(engine);
        // Whole frames while they fit (rounding must not shave the last one).
        engine.Frame(left > frame - 1e-9 ? frame : left);
        if (BootFailed(engine)) return false;
        rss.AfterFrame(engine.time().realtime);
    }
    rss.Last(engine.time().realtime);
    if (randomPlayer)
        std::printf("random play: %llu taps, %llu presses\n",
                    static_cast<unsigned long long>(randomPlayer->taps()),
                    static_cast<unsigned long long>(randomPlayer->presses()));
    if (player.Left() > 0)
        std::fprintf(stderr,
                     "wakeup: %zu of the script's entries not made: the run ended at %.3f s\n",
                     player.Left(), engine.time().realtime);
    return true;
}

void ApplyCommon(const CommonOptions& o) {
    if (!o.dataDir.empty()) wk::paths::SetUserData(o.dataDir);
    wk::Log::SetFile(wk::paths::UserData() / "wakeup.log");
    wk::Log::SetEchoToStderr(o.verbose);
}

int Run(const RunOptions& o, const CommonOptions& common) {
    std::string error;
    auto script = TapScript::Parse(o.taps, error);
    if (!script) {
        std::cerr << "wakeup: bad tap script: " << error << "\n";
        return 1;
    }
    for (auto& d : o.artDirs) wk::ArtLibrary::AddSearchDir(d);
    if (!o.headless) return RunWindow(o, common, *script);
    wk::Engine engine;  // virtual clock: every headless run is repeatable
    engine.prefs().Open(wk::Prefs::DefaultFile());
    if (!OpenServices(engine, o, common)) return 1;
    for (auto& d : o.sceneDirs) engine.AddSceneDir(d);
    if (!LoadFirstScene(engine, o.scene)) return 1;
    return PlayScript(engine, *script, o.seconds, &o) ? 0 : 1;
}

int PlayGame(const CommonOptions& common, const std::string& taps) {
    RunOptions game;
    game.scene = Preloader::kSceneName;
    game.taps = taps;
    return Run(game, common);
}

}  // namespace app
