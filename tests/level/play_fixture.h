#pragma once
// Headless level scenes for the mechanism, hazard and mover tests: an engine on the virtual
// clock with the real physics world, a sound manager whose clips are known only by their length,
// and a level controller (running on its own, so taps are allowed from the start).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "level/universe.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/physics/body.h"
#include "platform/physics/colliders.h"
#include "sound/sound_manager.h"
#include "sound/sound_prefs.h"
#include "support/temp_dir.h"

namespace playtest {

using nlohmann::json;

inline json At(wk::Vec2 p) { return {p.x, p.y}; }

inline json Box(wk::Vec2 size, bool trigger = false) {
    return {{"type", "BoxCollider"}, {"size", At(size)}, {"isTrigger", trigger}};
}
inline json Circle(float radius) { return {{"type", "CircleCollider"}, {"radius", radius}}; }
inline json Body(const std::string& kind = "Dynamic", float gravityScale = 1, float mass = 1) {
    return {{"type", "Body"}, {"kind", kind}, {"gravityScale", gravityScale}, {"mass", mass}};
}

// An object node.
inline json Obj(const std::string& name, wk::Vec2 at, json components, json children = json::array(),
                const std::string& tag = "") {
    if (!children.is_array()) children = json::array();
    return {{"name", name},
            {"tag", tag},
            {"position", At(at)},
            {"components", std::move(components)},
            {"children", std::move(children)}};
}

// A floating ball without gravity: forces show as clean velocity changes.
inline json Ball(const std::string& name, wk::Vec2 at, json extra = json::array(), float mass = 1) {
    json comps = {Body("Dynamic", 0, mass), Circle(0.25f)};
    for (auto& c : extra) comps.push_back(c);
    return Obj(name, at, comps);
}

class PlayTest : public ::testing::Test {
protected:
    PlayTest() : audio(engine.Service<wk::AudioSystem>()) {
        SoundPrefs::UseDefault();
        audio.SetClipFolder(clips.Path());
        json names = json::array();
        for (const auto& name : SoundManager::GameClipNames()) {
            audio.DefineClip(name, 60);  // outlives every test
            names.push_back(name);
        }
        engine.LoadSceneFromJson(
            "Main",
            {{"objects",
              {{{"name", "SoundManager"}, {"components", {{{"type", "SoundManager"}, {"sounds", names}}}}}}}},
            "Main.json", wk::LoadMode::Single);
    }
    ~PlayTest() override { SoundPrefs::UseDefault(); }

    // Loads a level of these objects, after its controller.
    Universe& Load(json objects) {
        json all = json::array({{{"name", "Camera"}, {"components", {{{"type", "Universe"}}}}}});
        for (auto& o : objects) all.push_back(o);
        engine.LoadSceneFromJson("Level", {{"objects", all}}, "Level.json", wk::LoadMode::Single);
        Universe* u = Universe::instance.get();
        EXPECT_NE(u, nullptr);
        return *u;
    }

    wk::GameObject& O(const std::string& path) {
        wk::GameObject* g = engine.Find(path);
        EXPECT_NE(g, nullptr) << path;
        return *g;
    }
    template <class T>
    T& Get(const std::string& path) {
        T* c = O(path).GetComponent<T>();
        EXPECT_NE(c, nullptr) << path;
        return *c;
    }
    int State(const std::string& path) { return Get<wk::Animator>(path).GetState(); }
    wk::Vec2 Velocity(const std::string& path) { return Get<wk::Body>(path).velocity(); }

    // A tap on the object, as the level's tap dispatch gives it to every component there.
    void Tap(const std::string& path) {
        for (auto& c : O(path).components())
            if (c->isActiveAndEnabled()) c->OnTap();
    }

    void Run(double seconds) { engine.RunFor(seconds); }
    // One frame holding exactly one physics step.
    void Step() { engine.Frame(wk::Time::kFixedStep); }
    double Now() const { return engine.time().time; }

    // Effects played on channel First since the last ClearSounds, by clip name, in order.
    std::vector<std::string> Sounds() const {
        std::vector<std::string> out;
        if (SoundManager* m = SoundManager::instance.get())
            for (auto& h : m->soundClips_ch1)
                if (auto* p = h ? h->GetComponent<wk::AudioSource>() : nullptr)
                    out.push_back(p->clip().name());
        return out;
    }
    void ClearSounds() {
        if (SoundManager* m = SoundManager::instance.get()) m->ClearSounds();
    }

    testsupport::TempDir clips;  // an empty clip folder: no file is read
    wk::Engine engine;
    wk::AudioSystem& audio;
};

}  // namespace playtest
