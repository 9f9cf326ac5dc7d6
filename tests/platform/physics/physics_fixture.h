#pragma once
// Shared by the physics tests: an engine stepped one physics step per frame, a component that
// records what it hears, and a level view mapping pixels to world units.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/physics/body.h"
#include "platform/physics/colliders.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics_world.h"

namespace wk::test {

// Every event and tap its object hears, as "enter Floor", "trigger-exit Zone", "tap".
class Recorder : public Component {
  public:
    std::vector<std::string> heard;
    std::vector<Collision> collisions;
    std::function<void(const std::string&, const Collision&)> react;

    void OnCollisionEnter(const Collision& c) override { Note("enter", c); }
    void OnCollisionExit(const Collision& c) override { Note("exit", c); }
    void OnTriggerEnter(const Collision& c) override { Note("trigger-enter", c); }
    void OnTriggerExit(const Collision& c) override { Note("trigger-exit", c); }
    void OnTap() override { heard.push_back("tap"); }

  private:
    void Note(const std::string& what, const Collision& c) {
        const GameObject* other = c.otherColliderObject.get();
        heard.push_back(what + " " + (other ? other->name : "(gone)"));
        collisions.push_back(c);
        if (react) react(what, c);
    }
};

// Pixels to world: x right, y down, `scale` world units per pixel, origin at the top-left.
class TestView : public LevelView {
  public:
    float scale = 1;
    std::uint32_t mask = ~0u;
    Vec2 ScreenToWorld(Vec2 px) const override { return {px.x * scale, -px.y * scale}; }
    Vec2 WorldToScreen(Vec2 w) const override { return {w.x / scale, -w.y / scale}; }
    std::uint32_t CullingMask() const override { return mask; }
};

class PhysicsTest : public ::testing::Test {
  protected:
    Engine engine;

    PhysicsWorld& world() { return engine.Service<PhysicsWorld>(); }

    GameObject& Object(const std::string& name, Vec2 position, GameObject* parent = nullptr) {
        GameObject& o = engine.CreateObject(name, parent);
        if (parent)
            o.localPosition = position;
        else
            o.SetPosition(position);
        return o;
    }
    // A bare static box (no Body): floors, walls, blocks.
    GameObject& StaticBox(const std::string& name, Vec2 position, Vec2 size) {
        GameObject& o = Object(name, position);
        o.AddComponent<BoxCollider>()->SetSize(size);
        return o;
    }
    // A dynamic ball.
    GameObject& Ball(const std::string& name, Vec2 position, float radius = 0.25f) {
        GameObject& o = Object(name, position);
        o.AddComponent<Body>();
        o.AddComponent<CircleCollider>()->SetRadius(radius);
        return o;
    }
    // One frame of exactly one physics step.
    void Step(int steps = 1) {
        for (int i = 0; i < steps; ++i) engine.Frame(Time::kFixedStep);
    }
};

}  // namespace wk::test
