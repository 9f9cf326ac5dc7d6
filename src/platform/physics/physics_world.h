#pragma once
// The physics world of an engine: one Box2D world for every loaded scene, stepped once per fixed
// step (0.02 s, 8 velocity and 3 position iterations). Around each step:
//   before: deferred changes, transforms moved by code → bodies (teleports), driven moves;
//   the step: the contact listener only records;
//   after:  bodies → transforms (keeping the previous pose for drawing), then the recorded
//           contact and trigger events go to the components of each side.
// Events reach every component of the side, disabled ones too (a handler may switch itself back
// on); destroyed ones hear nothing more.
// Handlers may change bodies, colliders and objects freely. Colliders leaving the world (object
// deactivated or destroyed, collider disabled) end their contacts with exit events, delivered with
// the events of the next step.
//
// Also: point queries, the touching test, level taps (a pointer handler at priority 100 hitting
// the topmost collider under the press), and the pose to draw any object at between steps.
#include <box2d/box2d.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/subsystem.h"
#include "platform/physics/body.h"
#include "platform/physics/collision.h"

namespace wk {

class Collider;
class Engine;
class GameObject;
class LevelTaps;

class PhysicsWorld final : public Subsystem {
  public:
    static constexpr int kVelocityIterations = 8;
    static constexpr int kPositionIterations = 3;

    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    Vec2 gravity() const;
    void SetGravity(Vec2 gravity);

    void PhysicsStep(Engine& engine, double dt) override;

    // --- queries
    // Every collider (triggers too) whose shapes contain the point, in serial order.
    std::vector<Collider*> OverlapPoint(Vec2 world) const;
    static bool IsTouching(const Collider& a, const Collider& b);

    // --- taps
    // The collider a tap at `world` hits: on an active object, on a layer in `layerMask` (bit per
    // layer) and never on "Ignore Raycast"; nearest the camera (lowest world z), then the last in
    // scene order (drawn last). Null when none.
    Collider* TopmostColliderAt(Vec2 world, std::uint32_t layerMask = ~0u) const;
    // Taps the topmost collider (with the level view's culling mask, if there is a level view):
    // OnTap on every component of that collider's object (not its body's object); like contact
    // events, taps reach disabled components too, so a handler may switch itself back on.
    // Returns that object; null when nothing was hit (or the tap destroyed it).
    Handle<GameObject> TapAtWorld(Vec2 world);

    // --- drawing between steps
    // Where to draw `obj`: its transform, carried along by the interpolation of the nearest
    // moving Body on it or above it. alpha is Time::StepAlpha() (Draw's stepAlpha).
    Pose RenderPose(const GameObject& obj, double alpha) const;

    // The bare Box2D world (benchmarks, debugging). Do not add or remove bodies through it.
    b2World& b2world() { return world_; }
    bool locked() const { return world_.IsLocked(); }
    std::size_t bodyCount() const { return bodies_.size(); }  // Body components in the world
    std::size_t colliderCount() const { return colliders_.size(); }

  private:
    friend class Body;
    friend class Collider;
    class Listener;

    enum class EventKind { Enter, Exit };
    struct Side {
        Collision data;
        Handle<GameObject> colliderObject, bodyObject;
    };
    struct Event {
        EventKind kind;
        bool trigger;
        Side a, b;
    };
    struct Touch {
        Collider* a;  // lower serial
        Collider* b;
        int count;  // touching Box2D contacts (chains have one per segment)
        bool trigger;
        bool stale;  // fixtures were rebuilt: ends after the next step unless touching again
    };
    using TouchKey = std::pair<std::uint64_t, std::uint64_t>;

    // Runs now, or right after the step when Box2D is stepping (it refuses changes then).
    void Run(std::function<void()> fn);
    void RunPending();
    // Box2D's own end-contact calls are ignored while we take fixtures or bodies out ourselves:
    // we end those touches (or mark them stale) first.
    template <class F>
    void Quietly(F&& f) {
        ++quiet_;
        f();
        --quiet_;
    }
    std::uint64_t NextSerial() { return ++serial_; }

    void BeginTouch(b2Contact* contact);
    void EndTouch(b2Contact* contact);
    void EndTouchesOf(const Collider& c);    // exit events now
    void StaleTouchesOf(const Collider& c);  // exit after the next step unless touching again
    void SweepStaleTouches();
    void DropTouchesSilently(const Collider& c);
    Event MakeEvent(EventKind kind, const Touch& t, const b2Contact* contact) const;
    Side MakeSide(Collider& self, Collider& other, bool trigger, const b2Contact* contact) const;
    void DispatchEvents();
    void Deliver(EventKind kind, bool trigger, const Side& side);

    void SyncFromTransforms();
    void PrepareBodies(float dt);
    void AfterStep();
    void WakeBodiesNear(const Collider& c);

    void AddBody(Body& b) { bodies_.push_back(&b); }
    void RemoveBody(Body& b);
    void AddCollider(Collider& c) { colliders_.push_back(&c); }
    void RemoveCollider(Collider& c);

    Engine& engine_;
    b2World world_;
    std::unique_ptr<Listener> listener_;
    std::unique_ptr<LevelTaps> taps_;
    std::vector<Body*> bodies_;          // in creation order
    std::vector<Collider*> colliders_;   // in the world, in attach order
    std::map<TouchKey, Touch> touches_;  // ordered: repeatable exit order
    std::vector<Event> events_;
    bool dispatching_ = false;
    bool haveStale_ = false;
    int quiet_ = 0;
    std::uint64_t serial_ = 0;
    std::vector<std::function<void()>> pending_;
    std::vector<Collider*> scratch_;
    std::vector<Handle<Component>> listeners_;  // Deliver's, kept for its capacity
    std::vector<std::pair<int, Body*>> order_;
};

// PhysicsWorld::RenderPose when the engine has a physics world, else the object's transform.
Pose RenderPose(const GameObject& obj, double alpha);

}  // namespace wk
