#include <SDL.h>

#include <cstdio>
#include <iostream>

#include "app/commands.h"
#include "app/scene_names.h"
#include "level/runner/tap_script.h"
#include "platform/core/engine.h"
#include "platform/prefs/prefs.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite_cache.h"

namespace app {

int Shot(const ShotOptions& o, const CommonOptions& common) {
    int w = 0, h = 0, used = 0;
    if (std::sscanf(o.size.c_str(), "%dx%d%n", &w, &h, &used) != 2 ||
        used != static_cast<int>(o.size.size()) || w <= 0 || h <= 0 || w > 8192 || h > 8192) {
        std::cerr << "wakeup: --size expects WxH, e.g. 1280x720\n";
        return 1;
    }
    std::string error;
    auto script = TapScript::Parse(o.taps, error);
    if (!script) {
        std::cerr << "wakeup: bad tap script: " << error << "\n";
        return 1;
    }
    for (auto& d : o.artDirs) wk::ArtLibrary::AddSearchDir(d);
    wk::Engine engine;  // virtual clock: the same shot every time
    // Only a folder named on the command line lends its saves (a screen with progress on it);
    // otherwise the shot runs on a store of its own and never touches the player's.
    if (!common.dataDir.empty()) engine.prefs().Open(wk::Prefs::DefaultFile());
    for (auto& d : o.sceneDirs) engine.AddSceneDir(d);
    if (!SceneFound(engine, o.scene)) return 1;
    auto& renderer = engine.Service<wk::Renderer>();
    if (!renderer.OpenOffscreen(w, h)) {
        std::cerr << "wakeup: cannot make a " << o.size << " offscreen picture: " << SDL_GetError()
                  << "\n";
        return 1;
    }
    try {
        engine.LoadScene(o.scene);
    } catch (const wk::LoadError& e) {
        std::cerr << "wakeup: " << e.what() << "\n";
        return 1;
    }
    if (!PlayScript(engine, *script, o.seconds)) return 1;
    if (engine.time().frameCount == 0) engine.Frame(0.0);  // at least one frame drawn
    if (!renderer.SavePng(o.out)) {
        std::cerr << "wakeup: cannot write " << o.out << "\n";
        return 1;
    }
    std::cout << "wakeup: wrote " << o.out << " (" << w << "x" << h << ", "
              << engine.time().realtime << " s)\n";
    return 0;
}

}  // namespace app
