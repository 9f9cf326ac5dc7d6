#pragma once
// Level scenes for the mechanism, hazard and mover tests, built in code on the level fixture: the
// real physics world on the virtual clock, and a level controller running on its own (taps are
// allowed from the start).
#include <nlohmann/json.hpp>
#include <string>

#include "level/level_fixture.h"
#include "platform/core/time.h"
#include "platform/physics/colliders.h"

namespace playtest {

using nlohmann::json;

inline json At(wk::Vec2 p) {
    return {p.x, p.y};
}

inline json Box(wk::Vec2 size, bool trigger = false) {
    return {{"type", "BoxCollider"}, {"size", At(size)}, {"isTrigger", trigger}};
}
inline json Circle(float radius) {
    return {{"type", "CircleCollider"}, {"radius", radius}};
}
inline json Body(const std::string& kind = "Dynamic", float gravityScale = 1, float mass = 1) {
    return {{"type", "Body"}, {"kind", kind}, {"gravityScale", gravityScale}, {"mass", mass}};
}

// An object node.
inline json Node(const std::string& name, wk::Vec2 at, json components,
                 json children = json::array(), const std::string& tag = "") {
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
    return Node(name, at, comps);
}

class PlayTest : public leveltest::LevelTest {
  protected:
    // Loads a level of these objects, after its camera and controller.
    Universe& Load(json objects) {
        json all = json::array({leveltest::Camera()});
        for (auto& o : objects) all.push_back(o);
        return LevelTest::Load(all);
    }

    wk::Vec2 Velocity(const std::string& path) { return Get<wk::Body>(path).velocity(); }

    // A tap on the object, as the level's tap dispatch gives it to every component there.
    void Tap(const std::string& path) {
        for (auto& c : Obj(path).components())
            if (c->isActiveAndEnabled()) c->OnTap();
    }

    // One frame holding exactly one physics step.
    void Step() { engine.Frame(wk::Time::kFixedStep); }
    double Now() const { return engine.time().time; }
};

}  // namespace playtest
