#include <iostream>

#include "app/commands.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"

namespace app {

void ApplyCommon(const CommonOptions& o) {
    if (!o.dataDir.empty()) wk::paths::SetUserData(o.dataDir);
    wk::Log::SetFile(wk::paths::UserData() / "wakeup.log");
}

int Run(const RunOptions& o, const CommonOptions& /*common*/) {
    if (!o.headless) {
        std::cerr << "wakeup: the window build is not available yet; use --headless\n";
        return 1;
    }
    wk::Engine engine;  // virtual clock: every headless run is repeatable
    for (auto& d : o.sceneDirs) engine.AddSceneDir(d);
    try {
        engine.LoadScene(o.scene);
    } catch (const wk::LoadError& e) {
        std::cerr << "wakeup: " << e.what() << "\n";
        return 1;
    }
    engine.RunFor(o.seconds);
    return 0;
}

int PlayGame(const CommonOptions& /*common*/) {
    std::cerr << "wakeup: the full game is not available yet; try: wakeup run Demo --headless\n";
    return 1;
}

}  // namespace app
