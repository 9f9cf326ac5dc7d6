#pragma once
// The main scene run headless on the virtual clock through the real engine: the shipped
// Main.json (optionally with stand-ins for the screens built elsewhere), a preference store of
// its own, and level scenes written for the test into a scene folder searched first.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "flow/game_manager.h"
#include "level/universe.h"
#include "menus/menu_manager.h"
#include "menus/swipe_menu.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/prefab.h"
#include "platform/device/device.h"
#include "platform/prefs/prefs.h"
#include "support/temp_dir.h"

namespace flowtest {

using nlohmann::json;

// The shipped main scene as data.
inline json ShippedMain() {
    return wk::ReadJsonFile(wk::paths::Assets() / "scenes" / "Main.json");
}

inline json* FindObject(json& objects, const std::string& name) {
    for (auto& o : objects)
        if (o.value("name", "") == name) return &o;
    return nullptr;
}

inline json& ComponentOf(json& object, const std::string& type) {
    for (auto& c : object["components"])
        if (c["type"] == type) return c;
    ADD_FAILURE() << "no " << type << " on " << object.value("name", "");
    static json none;
    return none;
}

inline json Screen(const std::string& name, const std::string& type) {
    return {{"name", name}, {"components", {{{"type", type}}}}, {"children", json::array()}};
}

// The shipped main scene with stand-ins for the in-level screens and the win screen, registered
// in the menu registry, and its own stage and level selections. The stage selection starts on
// the plate of `stage`.
inline json MainWithScreens(int stage = 1) {
    json main = ShippedMain();
    json& canvas = *FindObject(main["objects"], "Canvas");
    json& registry = ComponentOf(*FindObject(main["objects"], "MenuManager"), "MenuManager");
    auto add = [&](const std::string& field, json screen) {
        std::string name = screen["name"].get<std::string>();
        // The stand-in takes the place of the shipped screen of the same name.
        auto& kids = canvas["children"];
        for (auto it = kids.begin(); it != kids.end();)
            it = it->value("name", "") == name ? kids.erase(it) : it + 1;
        registry[field] = "Canvas/" + name;
        canvas["children"].push_back(std::move(screen));
    };
    add("gameMenu", Screen("Game", "Menu"));
    add("pauseMenu", Screen("Pause", "PauseMenuStandIn"));
    add("winMenu", Screen("Win", "WinMenuStandIn"));
    FindObject(canvas["children"], "StageMenu")->operator[]("overrides")["SwipeMenu"] = {
        {"curToggle", stage - 1}};
    return main;
}

// A level of a camera with its controller: enough for the game manager's scene work.
inline json BareLevel() {
    return {{"objects",
             {{{"name", "Camera"},
               {"components",
                {{{"type", "Camera"}, {"size", 5}, {"level", true}}, {{"type", "Universe"}}}}}}}};
}

// The preference store in a file of the test's own folder, closed when the test ends.
class PrefsFile {
  public:
    explicit PrefsFile(const std::filesystem::path& file) { wk::Prefs::OpenDefault(file); }
    ~PrefsFile() { wk::Prefs::CloseDefault(); }
    PrefsFile(const PrefsFile&) = delete;
    PrefsFile& operator=(const PrefsFile&) = delete;
};

class FlowTest : public ::testing::Test {
  protected:
    FlowTest() { engine.AddSceneDir(dir.Path()); }
    ~FlowTest() override { wk::Device::ThisThread().SetOverride(std::nullopt); }

    void WriteScene(const std::string& name, const json& doc) {
        std::ofstream(dir / (name + ".json")) << doc.dump();
    }
    void WriteBareLevel(int stage, int level) {
        WriteScene(GameManager::LevelSceneName(stage, level), BareLevel());
    }

    GameManager& StartMain(const json& main = ShippedMain()) {
        engine.LoadSceneFromJson("Main", main, "Main.json", wk::LoadMode::Single);
        engine.RunFor(0.1);
        EXPECT_TRUE(GameManager::instance);
        return *GameManager::instance;
    }

    MenuManager& Menus() { return *MenuManager::instance; }
    Shutter& TheShutter() { return *MenuManager::instance->shutter; }
    SwipeMenu& PagerOf(const wk::Handle<Menu>& menu) {
        return *menu->gameObject().GetComponent<SwipeMenu>();
    }

    int ScenesNamed(const std::string& name) const {
        int n = 0;
        for (auto& s : engine.scenes()) n += s->name == name;
        return n;
    }
    // Runs frame by frame until `done` (true) or the time is up (false); `each` sees every frame.
    bool RunUntil(double seconds, const std::function<bool()>& done,
                  const std::function<void()>& each = nullptr) {
        double end = engine.time().realtime + seconds;
        while (engine.time().realtime < end) {
            if (done()) return true;
            engine.Frame();
            if (each) each();
        }
        return done();
    }
    void Run(double seconds) { engine.RunFor(seconds); }

    wk::Log::Quiet quiet;
    testsupport::TempDir dir;
    PrefsFile prefs{dir / "prefs.db"};
    wk::Engine engine;
    wk::Log::Capture log;
};

}  // namespace flowtest
