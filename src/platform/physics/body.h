#pragma once
// A physics body on an object. Colliders on the object and on its children (without a nearer body)
// attach to it; a collider with no body above it stands alone on a static body of its own.
// Every setting can be changed at any time, contact handlers included: what Box2D refuses while
// it steps is done once the step is over.
//
// Settings from data are held to physics_limits.h as the scene loads (a load error otherwise);
// set by code they are clamped to the same bounds, and motion that is not finite (or a move out of
// the world) is ignored with a log line, so nothing reaches a Box2D assertion.
//
// Drawing: after each step the body writes its pose to the object's transform and keeps the
// pose of the step before, so `InterpolatedPose(alpha)` (or PhysicsWorld::RenderPose for any
// object) gives where to draw between steps.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"

class b2Body;

namespace wk {

// Dynamic: moved by gravity, forces and contacts. Driven (kinematic): moved only by its velocity
// (MoveTo sets one), pushes dynamic bodies, meets nothing else. Static: never moves.
enum class BodyKind { Dynamic, Driven, Static };

}  // namespace wk

WK_ENUM_NAMES(wk::BodyKind, "Dynamic", "Driven", "Static");

namespace wk {

class Collider;
class PhysicsWorld;

// A world position and rotation (degrees counter-clockwise).
struct Pose {
    Vec2 position;
    float rotation = 0;
    bool operator==(const Pose&) const = default;
};

class Body final : public Component {
  public:
    static void Describe(TypeBuilder<Body>& t);
    Body() = default;
    ~Body() override;

    // --- settings
    BodyKind kind() const { return kind_; }
    void SetKind(BodyKind kind);
    float gravityScale() const { return gravityScale_; }
    void SetGravityScale(float scale);
    // The mass in kg: the override when set (> 0), else area × density of the colliders.
    float mass() const;
    float massOverride() const { return mass_; }
    void SetMassOverride(float kg);
    float linearDamping() const { return linearDamping_; }
    void SetLinearDamping(float damping);
    float angularDamping() const { return angularDamping_; }
    void SetAngularDamping(float damping);
    // Brakes the spin of a round body while it touches something, so a rolling ball stops in
    // finite time (torque = coefficient × m × |g| × radius). Only bodies with a circle collider.
    float rollingResistance() const { return rollingResistance_; }
    void SetRollingResistance(float coefficient);
    bool fixedRotation() const { return fixedRotation_; }
    void SetFixedRotation(bool fixed);
    bool bullet() const { return bullet_; }  // continuous collision against dynamic bodies too
    void SetBullet(bool on);
    bool canSleep() const { return canSleep_; }
    void SetCanSleep(bool on);

    // --- motion (world units, seconds, degrees)
    Vec2 velocity() const;
    void SetVelocity(Vec2 v);
    float angularVelocity() const;  // degrees per second, counter-clockwise
    void SetAngularVelocity(float degreesPerSecond);
    Vec2 position() const;  // of the body origin (the object's position)
    float rotation() const;
    // Teleports: the object moves with the body; velocity is kept.
    void SetPosition(Vec2 world);
    void SetRotation(float degrees);
    // Forces act over the next physics step only (Box2D clears them after each step). Motion
    // given to a body whose object is coming to life in the same batch (its Body not yet set up,
    // as in an Awake or OnEnable of another component) is kept until it is; for a body out of
    // play (inactive, disabled) it is dropped.
    void AddForce(Vec2 force);
    void AddForceAtPoint(Vec2 force, Vec2 worldPoint);
    void AddTorque(float torque);
    void AddImpulse(Vec2 impulse);  // an instant change of momentum, at the centre of mass
    // Driven bodies: arrive at `target` at the end of the next step by moving there (velocity
    // (target − position) / step for that step), never by teleporting. No effect on static bodies.
    // Box2D caps a step's travel at 2 units and a step's turn at 90°.
    void MoveTo(Vec2 target);
    void RotateTo(float degrees);
    bool IsAwake() const;
    void WakeUp();

    // Whether any collider of this body touches `other` now.
    bool IsTouching(const Collider& other) const;
    const std::vector<Collider*>& colliders() const { return colliders_; }

    // --- drawing between steps: alpha 0 = the step before the last, 1 = the last step.
    Pose InterpolatedPose(double alpha) const;
    Pose previousPose() const { return prev_; }
    Pose currentPose() const { return cur_; }

    // Null while the object is inactive or the component disabled.
    b2Body* b2body() const { return simulated_ ? b2body_ : nullptr; }
    bool simulated() const { return simulated_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    friend class Collider;
    friend class PhysicsWorld;

    void CheckSettings(const LoadContext& ctx, const std::string& path) const;
    void Create();
    void ApplySettings();
    void ApplyMass();
    void FixturesChanged();
    void SetKindNow(BodyKind kind);
    void Teleport();  // the body goes where the transform says
    void ResetInterpolation(Pose pose);
    void Apply(std::function<void(b2Body&)> fn, bool finite);
    void DestroyB2();
    void Forget();  // the world is going away
    // Colliders below this body that should now attach to it, or no longer can.
    void RebindColliders();

    // settings
    BodyKind kind_ = BodyKind::Dynamic;
    float gravityScale_ = 1;
    float mass_ = 0;
    float linearDamping_ = 0;
    float angularDamping_ = 0.05f;
    float rollingResistance_ = 0.1f;
    bool fixedRotation_ = false;
    bool bullet_ = false;
    bool canSleep_ = true;

    // state
    PhysicsWorld* world_ = nullptr;
    b2Body* b2body_ = nullptr;
    bool simulated_ = false;
    std::vector<Collider*> colliders_;
    float rollRadius_ = 0;  // largest circle of the attached colliders
    bool moving_ = false;   // a MoveTo/RotateTo is waiting for the next step
    bool moveRotation_ = false;
    Vec2 moveTarget_;
    float moveAngle_ = 0;
    Vec2 keptVelocity_;  // restored after a driven move
    float keptAngular_ = 0;
    Pose synced_;  // the transform as last written or read, to spot teleports made through it
    Pose prev_, cur_;
    std::vector<std::function<void(b2Body&)>> early_;
};

}  // namespace wk
