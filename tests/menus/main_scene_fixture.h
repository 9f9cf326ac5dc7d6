#pragma once
// The shipped main scene run headless on the virtual clock, with a preference store of its own,
// for the tests of the screens around play. Buttons are pressed by their object paths, as the
// tap script and the Esc key press them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "menus/menu_manager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/prefab.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/button.h"
#include "support/temp_dir.h"

namespace screentest {

// One run of the game: a new engine on the store file, the main scene loaded and started.
class GameRun {
  public:
    explicit GameRun(const std::filesystem::path& prefsFile) {
        engine.prefs().Open(prefsFile);
        engine.LoadSceneFromJson("Main",
                                 wk::ReadJsonFile(wk::paths::Assets() / "scenes" / "Main.json"),
                                 "Main.json", wk::LoadMode::Single);
        engine.RunFor(1.0);  // started, the shutter uncovered
    }
    ~GameRun() { engine.prefs().Close(); }
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    MenuManager& Menus() { return *MenuManager::instance; }
    wk::GameObject* Find(const std::string& path) { return engine.Find("Canvas/" + path); }
    bool Shown(const std::string& screen) {
        wk::GameObject* o = Find(screen);
        return o && o->activeInHierarchy();
    }
    // A press as the pointer makes it; false when the button is not there or takes no presses.
    bool Press(const std::string& path) {
        wk::GameObject* o = Find(path);
        wk::Button* b = o ? o->GetComponent<wk::Button>() : nullptr;
        return b && b->Press();
    }
    wk::Prefs& Prefs() { return engine.prefs(); }

    wk::Engine engine;
};

class MainSceneTest : public ::testing::Test {
  protected:
    std::filesystem::path PrefsFile() const { return dir / "prefs.db"; }

    wk::Log::Quiet quiet;
    testsupport::TempDir dir;
};

}  // namespace screentest
