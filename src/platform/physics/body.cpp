/*
 * Ties one Box2D body to a game object and its settings. OnEnable makes the Box2D body or switches
 * the old one back on, places it from the transform, pulls in the colliders below and then replays
 * motion that was asked for too early; OnDisable only switches it off, and DestroyB2 frees it.
 * Colliders enter and leave colliders_ themselves and report through FixturesChanged, which leads
 * to ApplyMass, the one place where mass is worked out. Work that cannot happen during a step goes
 * through PhysicsWorld::Run, so such tasks check the state again when they run.
 */
#include "platform/physics/body.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/b2_convert.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_limits.h"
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
    // Only a value outside the enum gets here.
    return b2_dynamicBody;
}

// Walks the whole subtree, parents before children, and does not stop at a nested body. The list
// can thus hold colliders that belong to another body, and the caller has to sort them out with
// FindBody.
void CollectColliders(GameObject& o, std::vector<Collider*>& out) {
    for (auto& c : o.components())
        if (auto* col = dynamic_cast<Collider*>(c.get()); col && col->Alive()) out.push_back(col);
    for (auto& child : o.children()) CollectColliders(*child, out);
}

Pose TransformPose(const GameObject& o) {
    return {o.Position(), o.Rotation()};
}

bool InWorld(const Pose& p) {
    return limits::InWorld(p.position) && limits::SaneAngle(p.rotation);
}

bool Finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// The mass of the shapes Box2D holds for a body, summed in double about their common centre.
struct MassSum {
    double mass = 0, mx = 0, my = 0;  // mass and its first moment
    struct Part {
        double mass, x, y, inertia;  // inertia about the part's own centre
    };
    std::vector<Part> parts;

    void Add(const b2Shape& shape, double density) {
        // A shape without density adds no part. If that holds for every shape, mass stays 0 and
        // ApplyMass skips the division by it.
        if (density <= 0) return;
        if (shape.GetType() == b2Shape::e_circle) {
            const auto& c = static_cast<const b2CircleShape&>(shape);
            // A disc turns about its centre with m·r²/2: radius 0.5 at density 1 gives a mass of
            // about 0.785 and an inertia of about 0.098.
            double r = c.m_radius, m = density * 3.14159265358979 * r * r;
            Push({m, c.m_p.x, c.m_p.y, m * r * r / 2});
        } else if (shape.GetType() == b2Shape::e_polygon) {
            // Triangles fanned from the first corner, as b2PolygonShape::ComputeMass does.
            const auto& poly = static_cast<const b2PolygonShape&>(shape);
            const b2Vec2 s = poly.m_vertices[0];
            double area = 0, cx = 0, cy = 0, i = 0;
            for (int32 k = 1; k + 1 < poly.m_count; ++k) {
                double e1x = double(poly.m_vertices[k].x) - s.x,
                       e1y = double(poly.m_vertices[k].y) - s.y;
                double e2x = double(poly.m_vertices[k + 1].x) - s.x,
                       e2y = double(poly.m_vertices[k + 1].y) - s.y;
                // The cross product is twice the triangle's signed area. For a unit square with s
                // at its lower left corner both triangles give d = 1, so area ends at 1, cx at 0.5
                // and i at 8/12.
                double d = e1x * e2y - e1y * e2x;
                area += d / 2;
                cx += d / 2 * (e1x + e2x) / 3;
                cy += d / 2 * (e1y + e2y) / 3;
                i += d / 12 *
                     (e1x * e1x + e2x * e1x + e2x * e2x + e1y * e1y + e2y * e1y + e2y * e2y);
            }
            // Written as a negation so that NaN is turned away along with zero and negative areas.
            if (!(area > 0)) return;
            cx /= area;
            cy /= area;
            double m = density * area;
            // i was summed about the corner s; taking off m times the squared distance to the
            // centre moves it there. For the unit square: 8/12 - 1 × (0.25 + 0.25) = 1/6.
            Push({m, s.x + cx, s.y + cy, density * i - m * (cx * cx + cy * cy)});
        }
        // Chains have no mass.
    }
    void Push(Part p) {
        parts.push_back(p);
        mass += p.mass;
        mx += p.mass * p.x;
        my += p.mass * p.y;
    }
    // Inertia of all the parts about their common centre (cx, cy).
    double Inertia(double cx, double cy) const {
        // Parallel axis rule: each part brings its own inertia plus its mass times its squared
        // distance from the common centre. Two parts of 1 kg, each 2 m from that centre, add 8 to
        // their own inertias.
        double total = 0;
        for (const Part& p : parts)
            total += p.inertia + p.mass * ((p.x - cx) * (p.x - cx) + (p.y - cy) * (p.y - cy));
        return total;
    }
};

}  // namespace

void Body::Describe(TypeBuilder<Body>& t) {
    // CheckSettings spells these names again in its error paths, so a renamed setting has to
    // change in both places.
    t.Setting("kind", &Body::kind_)
        .Setting("gravityScale", &Body::gravityScale_)
        .Setting("mass", &Body::mass_)
        .Setting("linearDamping", &Body::linearDamping_)
        .Setting("angularDamping", &Body::angularDamping_)
        .Setting("rollingResistance", &Body::rollingResistance_)
        .Setting("fixedRotation", &Body::fixedRotation_)
        .Setting("bullet", &Body::bullet_)
        .Setting("canSleep", &Body::canSleep_)
        .Check(&Body::CheckSettings);
}

void Body::CheckSettings(const LoadContext& ctx, const std::string& path) const {
    using namespace limits;
    CheckRange(ctx, path + "/gravityScale", gravityScale_, -kMaxGravityScale, kMaxGravityScale);
    // 0 is allowed and means no override: ApplyMass then weighs the shapes.
    CheckRange(ctx, path + "/mass", mass_, 0, kMaxMass);
    CheckRange(ctx, path + "/linearDamping", linearDamping_, 0, kMaxDamping);
    CheckRange(ctx, path + "/angularDamping", angularDamping_, 0, kMaxDamping);
    CheckRange(ctx, path + "/rollingResistance", rollingResistance_, 0, kMaxRollingResistance);
    CheckPlacement(ctx, path, gameObject());
}

Body::~Body() {
    // Called directly, not through Run: a task put off until after the step would find this object
    // gone. After OnDestroy or Forget b2body_ is null and nothing is left to do.
    if (world_ && b2body_) DestroyB2();
}

// ------------------------------------------------------------------ life cycle

void Body::OnEnable() {
    world_ = &engine().Service<PhysicsWorld>();
    world_->Run([this] {
        // Tested inside the task, because by the time it runs the object may have been switched
        // off again or the body already set up.
        if (simulated_ || !isActiveAndEnabled()) return;
        if (!b2body_) {
            Create();
        } else {
            world_->Quietly([&] { b2body_->SetEnabled(true); });
        }
        // Has to be set before RebindColliders: FindBody passes over bodies that are not
        // simulated, so the colliders would not find this one.
        simulated_ = true;
        // A body that was only switched off still has its old Box2D pose, while the object may
        // have been moved in the meantime.
        Teleport();
        RebindColliders();
        // Replayed after RebindColliders, so that an impulse meets a mass that includes the
        // colliders just taken over. A moved-from vector has no guaranteed content, hence the
        // explicit clear.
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
        // Cleared before the colliders look for a new home, or FindBody would lead them straight
        // back to this body.
        simulated_ = false;
        moving_ = moveRotation_ = false;
        // Colliders still in play move on to the next body up (or their own static body).
        std::vector<Collider*> cols = colliders_;
        // Runs over a copy, since Detach erases the collider from colliders_. One that stays in
        // play keeps its touches for the next body; for the others they end here.
        for (Collider* c : cols) c->Detach(c->isActiveAndEnabled());
        for (Collider* c : cols)
            if (c->isActiveAndEnabled()) c->Attach();
        // Only switched off, not destroyed: the next OnEnable finds b2body_ set and skips Create.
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
    if (InWorld(p)) {  // else Teleport says so, and the body waits at the origin
        def.position = ToB2(p.position);
        def.angle = p.rotation * kDegToRad;
    }
    // The way back from a Box2D body to its Body.
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(this);
    b2body_ = world_->world_.CreateBody(&def);
    world_->AddBody(*this);
    ApplySettings();
}

// Can be called twice: the second time colliders_ is empty and b2body_ null. Colliders go first
// because their fixtures live on the Box2D body and would be freed with it, leaving dangling
// pointers in fixtures_.
void Body::DestroyB2() {
    simulated_ = false;
    std::vector<Collider*> cols = colliders_;
    for (Collider* c : cols) c->Detach(false);
    colliders_.clear();
    if (b2body_) {
        world_->RemoveBody(*this);
        b2Body* b = b2body_;
        // Cleared before the Box2D body is destroyed, so nothing that runs meanwhile can reach it
        // through this object.
        b2body_ = nullptr;
        world_->Quietly([&] { world_->world_.DestroyBody(b); });
    }
}

// Drops the pointers without a single Box2D call. With them null, OnDisable, OnDestroy and the
// destructor have nothing left to do.
void Body::Forget() {
    world_ = nullptr;
    b2body_ = nullptr;
    simulated_ = false;
    colliders_.clear();
}

void Body::RebindColliders() {
    std::vector<Collider*> below;
    CollectColliders(gameObject(), below);
    // A collider on a child may have attached to a body further up before this one came into play;
    // now this one is nearer and it has to move. Colliders not attached yet are skipped, as their
    // own Attach will search.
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
    // These two need an unlocked world. ApplyMass has to come second: a change of fixed rotation
    // makes Box2D recompute the mass from its fixtures, whose density is 0, and that wipes out
    // ours.
    world_->Run([this] {
        if (!b2body_) return;
        b2body_->SetFixedRotation(fixedRotation_);
        ApplyMass();
    });
}

void Body::ApplyMass() {
    // In Box2D only dynamic bodies have a mass.
    if (!b2body_ || b2body_->GetType() != b2_dynamicBody) return;
    MassSum sum;
    for (Collider* c : colliders_)
        for (b2Fixture* f : c->fixtures_) sum.Add(*f->GetShape(), c->density());
    double mass = sum.mass, cx = 0, cy = 0, inertia = 0;
    if (mass > 0) {
        cx = sum.mx / mass;
        cy = sum.my / mass;
        inertia = sum.Inertia(cx, cy);
    }
    if (mass_ > 0) {  // the override keeps the shapes' centre and their spread of mass
        // Inertia grows in step with mass: shapes of 2 kg with inertia 0.5 under an override of 6
        // kg get 1.5. Without any shape mass there is no spread to scale, so it stays 0 and the
        // body does not turn.
        inertia = mass > 0 ? inertia * mass_ / mass : 0;
        mass = mass_;
    }
    b2MassData md;
    md.mass = static_cast<float>(mass);
    md.center.Set(static_cast<float>(cx), static_cast<float>(cy));
    // Box2D takes the inertia about the body's origin and takes the centre's share back off in
    // float, where a small inertia far out cancels to zero (it asserts): keep the sum a few units
    // in the last place above that share.
    const float shift = md.mass * b2Dot(md.center, md.center);
    // Example: 1 kg centred 100 m out gives a shift of 10000, where neighbouring floats lie about
    // 0.001 apart. An inertia of 0.0001 would vanish in the sum; four steps up give about
    // 10000.004, so something is left after Box2D subtracts.
    float least = shift;
    for (int i = 0; i < 4; ++i) least = std::nextafter(least, INFINITY);
    md.I = inertia > 0 ? std::max(shift + static_cast<float>(inertia), least) : 0.f;
    if (!(std::isfinite(md.mass) && std::isfinite(md.I) && std::isfinite(shift))) {
        Log::Write(gameObject().Path() +
                   ": Body mass out of reach; it weighs 1 kg and does not turn");
        md = b2MassData{1, b2Vec2_zero, 0};
    }
    // Box2D makes 1 kg out of a mass of 0, so a dynamic body without weighing shapes still answers
    // to forces.
    b2body_->SetMassData(&md);
}

// Colliders call this after each change to their fixtures or density. The radius is found afresh,
// because the collider that left may have been the one with the largest circle.
void Body::FixturesChanged() {
    rollRadius_ = 0;
    for (Collider* c : colliders_) rollRadius_ = std::max(rollRadius_, c->circleRadius_);
    ApplyMass();
}

// In play this is Box2D's own figure, which is 0 for driven and static bodies. Out of play it is
// just the override, so 0 when none is set.
float Body::mass() const {
    return b2body() ? b2body_->GetMass() : mass_;
}

void Body::SetKind(BodyKind kind) {
    kind_ = kind;
    if (!b2body_ || !world_) return;
    // The task reads kind_ when it runs, so after several calls within one step the last kind wins
    // and the later tasks find nothing to change.
    world_->Run([this] { SetKindNow(kind_); });
}

void Body::SetKindNow(BodyKind kind) {
    if (!b2body_ || b2body_->GetType() == B2Type(kind)) return;
    // Box2D drops every contact of the body; those that still hold come back on the next step.
    for (Collider* c : colliders_) world_->StaleTouchesOf(*c);
    world_->Quietly([&] { b2body_->SetType(B2Type(kind)); });
    // SetType makes Box2D recompute the mass from the zero-density fixtures, so ours has to be put
    // back.
    ApplyMass();
    if (kind == BodyKind::Static) {
        // A static body carries out no pending move, and with both poses set to the transform it
        // is not drawn sliding between two old ones.
        moving_ = moveRotation_ = false;
        ResetInterpolation(TransformPose(gameObject()));
    }
}

void Body::SetGravityScale(float scale) {
    gravityScale_ = limits::Clamp(scale, -limits::kMaxGravityScale, limits::kMaxGravityScale);
    // Goes by b2body_, not b2body(): a switched-off body has to take the change now, because
    // OnEnable does not apply the settings again to one that already exists. The other setters do
    // the same.
    if (b2body_) b2body_->SetGravityScale(gravityScale_);
}

void Body::SetMassOverride(float kg) {
    // 0 takes the override away, and so does a negative value, which is clamped to 0.
    mass_ = limits::Clamp(kg, 0, limits::kMaxMass);
    if (b2body_ && world_) world_->Run([this] { ApplyMass(); });
}

void Body::SetLinearDamping(float damping) {
    linearDamping_ = limits::Clamp(damping, 0, limits::kMaxDamping);
    if (b2body_) b2body_->SetLinearDamping(linearDamping_);
}

void Body::SetAngularDamping(float damping) {
    angularDamping_ = limits::Clamp(damping, 0, limits::kMaxDamping);
    if (b2body_) b2body_->SetAngularDamping(angularDamping_);
}

void Body::SetRollingResistance(float coefficient) {
    // Nothing to pass on: Box2D bodies have no such setting.
    rollingResistance_ = limits::Clamp(coefficient, 0, limits::kMaxRollingResistance);
}

void Body::SetFixedRotation(bool fixed) {
    fixedRotation_ = fixed;
    if (b2body_ && world_)
        world_->Run([this] {
            if (!b2body_) return;
            b2body_->SetFixedRotation(fixedRotation_);
            // Needed for the same reason as in ApplySettings: the line before may have reset the
            // mass.
            ApplyMass();
        });
}

void Body::SetBullet(bool on) {
    bullet_ = on;
    if (b2body_) b2body_->SetBullet(on);
}

void Body::SetCanSleep(bool on) {
    canSleep_ = on;
    // Forbidding sleep also wakes a body that is asleep.
    if (b2body_) b2body_->SetSleepingAllowed(on);
}

// ------------------------------------------------------------------ motion

Vec2 Body::velocity() const {
    return b2body() ? FromB2(b2body_->GetLinearVelocity()) : Vec2{};
}

void Body::SetVelocity(Vec2 v) {
    Apply([v](b2Body& b) { b.SetLinearVelocity(ToB2(v)); }, Finite(v));
}

float Body::angularVelocity() const {
    return b2body() ? b2body_->GetAngularVelocity() * kRadToDeg : 0.f;
}

void Body::SetAngularVelocity(float degreesPerSecond) {
    Apply([degreesPerSecond](b2Body& b) { b.SetAngularVelocity(degreesPerSecond * kDegToRad); },
          std::isfinite(degreesPerSecond));
}

Vec2 Body::position() const {
    // Read from the object, not from Box2D, so it also holds while the body is out of play.
    return gameObject().Position();
}

float Body::rotation() const {
    return gameObject().Rotation();
}

void Body::SetPosition(Vec2 world) {
    // The transform is written first because Teleport reads its target from there. Out of play
    // this is all that happens, and OnEnable places the body later.
    gameObject().SetPosition(world);
    if (b2body() && world_) world_->Run([this] { Teleport(); });
}

void Body::SetRotation(float degrees) {
    gameObject().SetRotation(degrees);
    if (b2body() && world_) world_->Run([this] { Teleport(); });
}

void Body::Teleport() {
    Pose p = TransformPose(gameObject());
    // Recorded even when the pose is refused below, so that the same transform does not count as a
    // new move later on. Equal poses in ResetInterpolation keep the jump from being drawn as a
    // slide.
    synced_ = p;
    ResetInterpolation(p);
    if (!b2body_) return;
    if (!InWorld(p)) {
        Log::Write(gameObject().Path() + ": Body moved to " + limits::Describe(p.position) +
                   ", outside the world; it stays where it was");
        return;
    }
    b2body_->SetTransform(ToB2(p.position), p.rotation * kDegToRad);
    // A sleeping body put somewhere new must notice where it is.
    if (kind_ != BodyKind::Static) b2body_->SetAwake(true);
}

void Body::ResetInterpolation(Pose pose) {
    prev_ = cur_ = pose;
}

// In play fn runs at once; while the object is coming to life it waits in early_ for OnEnable;
// otherwise it is dropped. The caller has to work out `finite`, since the values are hidden inside
// fn.
void Body::Apply(std::function<void(b2Body&)> fn, bool finite) {
    // NaN or infinity would spread through the solver to an assertion.
    if (!finite) {
        Log::Write(gameObject().Path() + ": Body motion that is not finite; ignored");
        return;
    }
    if (b2body())
        fn(*b2body_);
    else if (isActiveAndEnabled())
        early_.push_back(
            std::move(fn));  // an object coming to life: its body is made later in the batch
}

void Body::AddForce(Vec2 force) {
    Apply([force](b2Body& b) { b.ApplyForceToCenter(ToB2(force), true); }, Finite(force));
}

void Body::AddForceAtPoint(Vec2 force, Vec2 worldPoint) {
    // Away from the centre of mass the force also turns the body: 10 N upwards, 2 m to the right
    // of the centre, adds a torque of 20. The `true` wakes a sleeping body.
    Apply([force, worldPoint](b2Body& b) { b.ApplyForce(ToB2(force), ToB2(worldPoint), true); },
          Finite(force) && Finite(worldPoint));
}

void Body::AddTorque(float torque) {
    Apply([torque](b2Body& b) { b.ApplyTorque(torque, true); }, std::isfinite(torque));
}

void Body::AddImpulse(Vec2 impulse) {
    // Changes the velocity at once by impulse / mass: an impulse of 6 on 2 kg adds 3 m/s.
    Apply([impulse](b2Body& b) { b.ApplyLinearImpulseToCenter(ToB2(impulse), true); },
          Finite(impulse));
}

void Body::MoveTo(Vec2 target) {
    if (!isActiveAndEnabled() || kind_ == BodyKind::Static) return;
    if (!limits::InWorld(target)) {
        Log::Write(gameObject().Path() + ": Body move to " + limits::Describe(target) +
                   ", outside the world; ignored");
        return;
    }
    // Only notes the target, so a second call before the step replaces the first. As no Box2D body
    // is needed yet, this also works before OnEnable has made one.
    moving_ = true;
    moveTarget_ = target;
}

void Body::RotateTo(float degrees) {
    if (!isActiveAndEnabled() || kind_ == BodyKind::Static) return;
    if (!limits::SaneAngle(degrees)) {
        Log::Write(gameObject().Path() + ": Body turn to " + FormatNumber(degrees) +
                   " degrees; ignored");
        return;
    }
    // Has a flag of its own, so a turn and a move can wait for the same step without disturbing
    // each other.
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
    // Touches are kept per pair of colliders, so the body has to ask for each of its own.
    for (const Collider* c : colliders_)
        if (PhysicsWorld::IsTouching(*c, other)) return true;
    return false;
}

Pose Body::InterpolatedPose(double alpha) const {
    // Clamped, so the result never runs past the last step. With alpha 0.25, a body that went from
    // x = 2 to x = 6 is drawn at x = 3.
    float a = static_cast<float>(std::clamp(alpha, 0.0, 1.0));
    return {prev_.position + (cur_.position - prev_.position) * a,
            Lerp(prev_.rotation, cur_.rotation, a)};
}

}  // namespace wk

namespace wk {
WK_COMPONENT(Body)
}  // namespace wk
