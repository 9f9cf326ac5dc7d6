#include "platform/physics/body.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/physics/b2_convert.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

namespace wk {
namespace {

b2BodyType B2Type(BodyKind k) {
    switch (k) {
        case BodyKind::Dynamic:
            return b2_dynamicBody;
        case BodyKind::Driven:
            return b2_kinematicBody;
        case BodyKind::Static:
            return b2_staticBody;
    }
    return b2_dynamicBody;
}

void CollectColliders(GameObject& o, std::vector<Collider*>& out) {
    for (auto& c : o.components())
        if (auto* col = dynamic_cast<Collider*>(c.get()); col && col->Alive()) out.push_back(col);
    for (auto& child : o.children()) CollectColliders(*child, out);
}

Pose TransformPose(const GameObject& o) {
    return {o.Position(), o.Rotation()};
}

}  // namespace

void Body::Describe(TypeBuilder<Body>& t) {
    t.Setting("kind", &Body::kind_)
        .Setting("gravityScale", &Body::gravityScale_)
        .Setting("mass", &Body::mass_)
        .Setting("linearDamping", &Body::linearDamping_)
        .Setting("angularDamping", &Body::angularDamping_)
        .Setting("rollingResistance", &Body::rollingResistance_)
        .Setting("fixedRotation", &Body::fixedRotation_)
        .Setting("bullet", &Body::bullet_)
        .Setting("canSleep", &Body::canSleep_);
}

Body::~Body() {
    if (world_ && b2body_) DestroyB2();
}

// ------------------------------------------------------------------ life cycle

void Body::OnEnable() {
    world_ = &engine().Service<PhysicsWorld>();
    world_->Run([this] {
        if (simulated_ || !isActiveAndEnabled()) return;
        if (!b2body_) {
            Create();
        } else {
            world_->Quietly([&] { b2body_->SetEnabled(true); });
        }
        simulated_ = true;
        Teleport();
        RebindColliders();
        auto early = std::move(early_);
        early_.clear();
        for (auto& fn : early) fn(*b2body_);
    });
}

void Body::OnDisable() {
    if (!world_) return;
    world_->Run([this] {
        early_.clear();
        if (!simulated_) return;
        simulated_ = false;
        moving_ = moveRotation_ = false;
        // Colliders still in play move on to the next body up (or their own static body).
        std::vector<Collider*> cols = colliders_;
        for (Collider* c : cols) c->Detach(c->isActiveAndEnabled());
        for (Collider* c : cols)
            if (c->isActiveAndEnabled()) c->Attach();
        if (b2body_) world_->Quietly([&] { b2body_->SetEnabled(false); });
    });
}

void Body::OnDestroy() {
    if (!world_) return;
    world_->Run([this] { DestroyB2(); });
}

void Body::Create() {
    b2BodyDef def;
    def.type = B2Type(kind_);
    Pose p = TransformPose(gameObject());
    def.position = ToB2(p.position);
    def.angle = p.rotation * kDegToRad;
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(this);
    b2body_ = world_->world_.CreateBody(&def);
    world_->AddBody(*this);
    ApplySettings();
}

void Body::DestroyB2() {
    simulated_ = false;
    std::vector<Collider*> cols = colliders_;
    for (Collider* c : cols) c->Detach(false);
    colliders_.clear();
    if (b2body_) {
        world_->RemoveBody(*this);
        b2Body* b = b2body_;
        b2body_ = nullptr;
        world_->Quietly([&] { world_->world_.DestroyBody(b); });
    }
}

void Body::Forget() {
    world_ = nullptr;
    b2body_ = nullptr;
    simulated_ = false;
    colliders_.clear();
}

void Body::RebindColliders() {
    std::vector<Collider*> below;
    CollectColliders(gameObject(), below);
    for (Collider* c : below)
        if (c->attached_ && c->FindBody() != c->body_) c->Rebind();
}

// ------------------------------------------------------------------ settings

void Body::ApplySettings() {
    if (!b2body_) return;
    b2body_->SetGravityScale(gravityScale_);
    b2body_->SetLinearDamping(linearDamping_);
    b2body_->SetAngularDamping(angularDamping_);
    b2body_->SetBullet(bullet_);
    b2body_->SetSleepingAllowed(canSleep_);
    world_->Run([this] {
        if (!b2body_) return;
        b2body_->SetFixedRotation(fixedRotation_);
        ApplyMass();
    });
}

void Body::ApplyMass() {
    if (!b2body_ || b2body_->GetType() != b2_dynamicBody) return;
    b2body_->ResetMassData();
    if (mass_ <= 0) return;
    b2MassData md;
    b2body_->GetMassData(&md);
    if (md.mass > 0) {
        md.I *= mass_ / md.mass;
    } else {
        md.center.SetZero();
        md.I = 0;
    }
    md.mass = mass_;
    b2body_->SetMassData(&md);
}

void Body::FixturesChanged() {
    rollRadius_ = 0;
    for (Collider* c : colliders_) rollRadius_ = std::max(rollRadius_, c->circleRadius_);
    ApplyMass();
}

float Body::mass() const {
    return b2body() ? b2body_->GetMass() : mass_;
}

void Body::SetKind(BodyKind kind) {
    kind_ = kind;
    if (!b2body_ || !world_) return;
    world_->Run([this] { SetKindNow(kind_); });
}

void Body::SetKindNow(BodyKind kind) {
    if (!b2body_ || b2body_->GetType() == B2Type(kind)) return;
    // Box2D drops every contact of the body; those that still hold come back on the next step.
    for (Collider* c : colliders_) world_->StaleTouchesOf(*c);
    world_->Quietly([&] { b2body_->SetType(B2Type(kind)); });
    ApplyMass();
    if (kind == BodyKind::Static) {
        moving_ = moveRotation_ = false;
        ResetInterpolation(TransformPose(gameObject()));
    }
}

void Body::SetGravityScale(float scale) {
    gravityScale_ = scale;
    if (b2body_) b2body_->SetGravityScale(scale);
}

void Body::SetMassOverride(float kg) {
    mass_ = kg;
    if (b2body_ && world_) world_->Run([this] { ApplyMass(); });
}

void Body::SetLinearDamping(float damping) {
    linearDamping_ = damping;
    if (b2body_) b2body_->SetLinearDamping(damping);
}

void Body::SetAngularDamping(float damping) {
    angularDamping_ = damping;
    if (b2body_) b2body_->SetAngularDamping(damping);
}

void Body::SetRollingResistance(float coefficient) {
    rollingResistance_ = coefficient;
}

void Body::SetFixedRotation(bool fixed) {
    fixedRotation_ = fixed;
    if (b2body_ && world_)
        world_->Run([this] {
            if (!b2body_) return;
            b2body_->SetFixedRotation(fixedRotation_);
            ApplyMass();
        });
}

void Body::SetBullet(bool on) {
    bullet_ = on;
    if (b2body_) b2body_->SetBullet(on);
}

void Body::SetCanSleep(bool on) {
    canSleep_ = on;
    if (b2body_) b2body_->SetSleepingAllowed(on);
}

// ------------------------------------------------------------------ motion

Vec2 Body::velocity() const {
    return b2body() ? FromB2(b2body_->GetLinearVelocity()) : Vec2{};
}

void Body::SetVelocity(Vec2 v) {
    Apply([v](b2Body& b) { b.SetLinearVelocity(ToB2(v)); });
}

float Body::angularVelocity() const {
    return b2body() ? b2body_->GetAngularVelocity() * kRadToDeg : 0.f;
}

void Body::SetAngularVelocity(float degreesPerSecond) {
    Apply([degreesPerSecond](b2Body& b) { b.SetAngularVelocity(degreesPerSecond * kDegToRad); });
}

Vec2 Body::position() const {
    return gameObject().Position();
}

float Body::rotation() const {
    return gameObject().Rotation();
}

void Body::SetPosition(Vec2 world) {
    gameObject().SetPosition(world);
    if (b2body() && world_) world_->Run([this] { Teleport(); });
}

void Body::SetRotation(float degrees) {
    gameObject().SetRotation(degrees);
    if (b2body() && world_) world_->Run([this] { Teleport(); });
}

void Body::Teleport() {
    Pose p = TransformPose(gameObject());
    synced_ = p;
    ResetInterpolation(p);
    if (!b2body_) return;
    b2body_->SetTransform(ToB2(p.position), p.rotation * kDegToRad);
    // A sleeping body put somewhere new must notice where it is.
    if (kind_ != BodyKind::Static) b2body_->SetAwake(true);
}

void Body::ResetInterpolation(Pose pose) {
    prev_ = cur_ = pose;
}

void Body::Apply(std::function<void(b2Body&)> fn) {
    if (b2body())
        fn(*b2body_);
    else if (isActiveAndEnabled())
        early_.push_back(
            std::move(fn));  // an object coming to life: its body is made later in the batch
}

void Body::AddForce(Vec2 force) {
    Apply([force](b2Body& b) { b.ApplyForceToCenter(ToB2(force), true); });
}

void Body::AddForceAtPoint(Vec2 force, Vec2 worldPoint) {
    Apply([force, worldPoint](b2Body& b) { b.ApplyForce(ToB2(force), ToB2(worldPoint), true); });
}

void Body::AddTorque(float torque) {
    Apply([torque](b2Body& b) { b.ApplyTorque(torque, true); });
}

void Body::AddImpulse(Vec2 impulse) {
    Apply([impulse](b2Body& b) { b.ApplyLinearImpulseToCenter(ToB2(impulse), true); });
}

void Body::MoveTo(Vec2 target) {
    if (!isActiveAndEnabled() || kind_ == BodyKind::Static) return;
    moving_ = true;
    moveTarget_ = target;
}

void Body::RotateTo(float degrees) {
    if (!isActiveAndEnabled() || kind_ == BodyKind::Static) return;
    moveRotation_ = true;
    moveAngle_ = degrees;
}

bool Body::IsAwake() const {
    return b2body() && b2body_->IsAwake();
}

void Body::WakeUp() {
    if (b2body()) b2body_->SetAwake(true);
}

bool Body::IsTouching(const Collider& other) const {
    for (const Collider* c : colliders_)
        if (PhysicsWorld::IsTouching(*c, other)) return true;
    return false;
}

Pose Body::InterpolatedPose(double alpha) const {
    float a = static_cast<float>(std::clamp(alpha, 0.0, 1.0));
    return {prev_.position + (cur_.position - prev_.position) * a,
            Lerp(prev_.rotation, cur_.rotation, a)};
}

}  // namespace wk

namespace wk {
WK_COMPONENT(Body)
}  // namespace wk
