#pragma once
// Headless level scenes for the level tests: an engine on the virtual clock with a sound manager
// whose clips are known only by their length (no files), the fixture animation controllers and
// prefabs, and the outcomes the level controller reports.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "level/runner/outcome.h"
#include "level/universe.h"
#include "platform/anim/anim_controller.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/prefab.h"
#include "platform/physics/body.h"
#include "platform/physics/physics_world.h"
#include "sound/sound_cell.h"
#include "sound/sound_manager.h"
#include "support/search_dir.h"
#include "support/temp_dir.h"

namespace leveltest {

using nlohmann::json;

// --- scene pieces

// The level camera with its controller.
inline json Camera(const json& universe = json::object()) {
    json u = {{"type", "Universe"}};
    u.update(universe);
    return {{"name", "Camera"},
            {"position", {0, 0}},
            {"components", {{{"type", "Camera"}, {"size", 5}, {"level", true}}, u}}};
}

// A static box (a collider without a body).
inline json Block(const std::string& name, wk::Vec2 at, wk::Vec2 size, const std::string& tag = "",
                  bool trigger = false) {
    return {{"name", name},
            {"tag", tag},
            {"position", {at.x, at.y}},
            {"components",
             {{{"type", "BoxCollider"}, {"size", {size.x, size.y}}, {"isTrigger", trigger}}}}};
}

// The clock, with its impact burst ("Alarmy/Burst") and fragments ("Alarmy/Pop", inactive).
inline json Clock(wk::Vec2 at, float bounciness = 0) {
    return {{"name", "Alarmy"},
            {"tag", "alarmy"},
            {"position", {at.x, at.y}},
            {"components",
             {{{"type", "Body"}, {"angularDamping", 2}},
              {{"type", "CircleCollider"}, {"radius", 0.4}, {"bounciness", bounciness}},
              {{"type", "Animator"}, {"controller", "TestAlarmy"}},
              {{"type", "Alarmy"}, {"FX", "./Pop"}, {"alarmy_fx", "./Burst"}}}},
            {"children",
             {{{"name", "Burst"}, {"components", {{{"type", "Animator"}}, {{"type", "AlarmyFX"}}}}},
              {{"name", "Pop"}, {"active", false}, {"components", {{{"type", "AlarmyPop"}}}}}}}};
}

// The monster's zone (a trigger tagged "monster") with a waking animation.
inline json Monster(wk::Vec2 at, wk::Vec2 size) {
    json m = Block("Monster", at, size, "monster", true);
    m["components"].push_back({{"type", "Animator"}, {"controller", "TestMonster"}});
    m["components"].push_back({{"type", "Monster"}});
    return m;
}

inline json Scene(const std::vector<json>& objects) {
    return {{"objects", objects}};
}

// --- the fixture

class LevelTest : public ::testing::Test {
  protected:
    LevelTest() : audio(engine.Service<wk::AudioSystem>()) {
        engine.AddSceneDir(WAKEUP_TEST_DIR "/fixtures/level");
        audio.SetClipFolder(clips.Path());
        json names = json::array();
        for (const auto& name : SoundManager::GameClipNames()) {
            audio.DefineClip(name, 60);  // long enough to outlive every test
            names.push_back(name);
        }
        engine.LoadSceneFromJson(
            "Main",
            Scene({{{"name", "SoundManager"},
                    {"components", {{{"type", "SoundManager"}, {"sounds", names}}}}}}),
            "Main.json", wk::LoadMode::Single);
        SetOutcomeListener([this](const LevelOutcome& o) { outcomes.push_back(o); });
    }
    ~LevelTest() override { SetOutcomeListener(nullptr); }

    // Loads a level scene (replacing the previous one) and returns its controller.
    Universe& Load(const std::vector<json>& objects, const std::string& name = "Level") {
        engine.LoadSceneFromJson(name, Scene(objects), name + ".json", wk::LoadMode::Single);
        Universe* u = Universe::instance.get();
        EXPECT_NE(u, nullptr);
        return *u;
    }

    wk::GameObject& Obj(const std::string& path) {
        wk::GameObject* g = engine.Find(path);
        EXPECT_NE(g, nullptr) << path;
        return *g;
    }
    template <class T>
    T& Get(const std::string& path) {
        T* c = Obj(path).GetComponent<T>();
        EXPECT_NE(c, nullptr) << path;
        return *c;
    }
    int State(const std::string& path) { return Get<wk::Animator>(path).GetState(); }

    void Run(double seconds) { engine.RunFor(seconds); }
    // Runs until `done` or the time is up; true when done.
    bool RunUntil(double seconds, const std::function<bool()>& done) {
        if (done()) return true;
        engine.RunFor(seconds, done);
        return done();
    }

    // A tap at a world point, through the level camera as a player's finger would.
    void TapAt(wk::Vec2 world) {
        ASSERT_NE(engine.screen().levelView, nullptr);
        engine.input().Tap(engine.screen().levelView->WorldToScreen(world));
        engine.Frame();
    }

    // The effects played so far (still alive), by clip name, in order. Every level effect is
    // played the one way: on the first channel, ID "sound", no loop, at the origin, at volume 1
    // (stone and sand pieces at their impact scale, see VolumeOf).
    std::vector<std::string> Sounds() const {
        std::vector<std::string> out;
        SoundManager* m = SoundManager::instance.get();
        if (!m) return out;
        EXPECT_TRUE(m->soundClips_ch2.empty() && m->soundClips_ch3.empty());
        for (auto& h : m->soundClips_ch1) {
            auto* p = h ? h->GetComponent<wk::AudioSource>() : nullptr;
            if (!p) continue;
            const std::string name = p->clip().name();
            out.push_back(name);
            SCOPED_TRACE(name);
            auto* cell = h->GetComponent<SoundCell>();
            EXPECT_EQ(cell ? cell->ID : "", "sound");
            EXPECT_FALSE(p->loop());
            EXPECT_EQ(h->Position(), wk::Vec2(0, 0));
            if (name != "contact_stone" && name != "contact_sand") {
                EXPECT_FLOAT_EQ(p->volume(), 1);
            }
        }
        return out;
    }
    float VolumeOf(const std::string& clip) const {
        if (SoundManager* m = SoundManager::instance.get())
            for (auto& h : m->soundClips_ch1)
                if (auto* p = h ? h->GetComponent<wk::AudioSource>() : nullptr)
                    if (p->clip().name() == clip) return p->volume();
        return -1;
    }
    void ClearSounds() {
        if (SoundManager* m = SoundManager::instance.get()) m->ClearSounds();
    }

    wk::Log::Quiet quiet;        // the capture below still sees every line
    testsupport::TempDir clips;  // an empty clip folder: no file is read
    testsupport::ScopedSearchDir<wk::ControllerLibrary> animDir{WAKEUP_TEST_DIR
                                                                "/fixtures/level/anim"};
    testsupport::ScopedSearchDir<wk::PrefabLibrary> prefabDir{WAKEUP_TEST_DIR
                                                              "/fixtures/level/prefabs"};
    wk::Engine engine;
    wk::AudioSystem& audio;
    std::vector<LevelOutcome> outcomes;
    wk::Log::Capture log;
};

}  // namespace leveltest
