/*
 * Turns a collider's settings into Box2D fixtures and keeps them in line with the object's
 * placement. Attach picks the body, CapturePlacement records where the collider sits relative to
 * it, and CreateFixtures plans the shape in that frame and builds it. SyncPlacement later compares
 * against the record and does the least that is enough: nothing, a move of the collider's own
 * static body, Rebuild on the same body, or Rebind to another. When fixtures are replaced, touches
 * are either marked stale, so they can carry on, or ended outright. Fixtures weigh nothing in
 * Box2D, so a Body is told of changes through FixturesChanged.
 */
#include "platform/physics/collider.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/b2_convert.h"
#include "platform/physics/body.h"
#include "platform/physics/physics_limits.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/shape_math.h"

namespace wk {
namespace {
std::vector<b2Vec2> ToB2Points(const std::vector<Vec2>& pts) {
    std::vector<b2Vec2> out;
    out.reserve(pts.size());
    for (Vec2 p : pts) out.push_back({p.x, p.y});
    return out;
}

}  // namespace

Collider::~Collider() {
    // Normally out of the world since OnDisable/OnDestroy; this covers a collider freed without
    // them. (A dead world has already let go of it: Forget.)
    if (!world_ || !attached_) return;
    world_->DropTouchesSilently(*this);
    DestroyFixtures();
    // Comes after DestroyFixtures, which still needs the body to take the fixtures from.
    if (ownsBody_ && b2body_) world_->Quietly([&] { world_->world_.DestroyBody(b2body_); });
    if (body_) std::erase(body_->colliders_, this);
    world_->RemoveCollider(*this);
}

// ------------------------------------------------------------------ life cycle

void Collider::OnEnable() {
    world_ = &engine().Service<PhysicsWorld>();
    world_->Run([this] { Attach(); });
}

void Collider::OnDisable() {
    if (world_) world_->Run([this] { Detach(false); });
}

void Collider::OnDestroy() {
    // After an OnDisable the collider is already detached, and Detach goes no further than its
    // touches.
    if (world_) world_->Run([this] { Detach(false); });
}

// Starts at the collider's own object and climbs, so the nearest body wins. One that is switched
// off has simulated_ false and is passed over, which lets the collider attach to a body further
// up.
Body* Collider::FindBody() const {
    for (GameObject* o = &gameObject(); o; o = o->parent())
        for (auto& c : o->components())
            if (auto* b = dynamic_cast<Body*>(c.get()); b && b->Alive() && b->simulated_) return b;
    return nullptr;
}

void Collider::Attach() {
    if (attached_ || !world_ || !isActiveAndEnabled()) return;
    // Given once and kept through later detaching and attaching.
    if (serial_ == 0) serial_ = world_->NextSerial();
    body_ = FindBody();
    if (body_) {
        b2body_ = body_->b2body_;
        frame_ = &body_->gameObject();
        ownsBody_ = false;
        body_->colliders_.push_back(this);
    } else {
        frame_ = &gameObject();
        b2BodyDef def;
        def.type = b2_staticBody;
        // Box2D asserts on a pose it cannot use; CreateFixtures says why the collider stays out.
        Vec2 at = frame_->Position();
        float turn = frame_->Rotation();
        // Otherwise the static body waits at the origin without fixtures until SyncPlacement sees
        // the object come back.
        if (limits::InWorld(at) && limits::SaneAngle(turn)) {
            def.position = wk::ToB2(at);
            def.angle = turn * kDegToRad;
        }
        b2body_ = world_->world_.CreateBody(&def);
        ownsBody_ = true;
    }
    attached_ = true;
    world_->AddCollider(*this);
    // Has to precede CreateFixtures, where ToFrame and MaxRadius work from the recorded frame pose
    // and scale. FixturesChanged comes last because the mass is summed over the finished fixtures.
    CapturePlacement();
    CreateFixtures();
    if (body_) body_->FixturesChanged();
}

void Collider::Detach(bool keepTouches) {
    if (!world_) return;
    if (keepTouches)
        world_->StaleTouchesOf(*this);
    else
        world_->EndTouchesOf(*this);
    // Tested only after the touches: a collider that was detached with its touches kept can still
    // have them ended by a later call.
    if (!attached_) return;
    DestroyFixtures();
    if (ownsBody_ && b2body_) world_->Quietly([&] { world_->world_.DestroyBody(b2body_); });
    if (body_) {
        // Leaves the list before FixturesChanged, so the body's mass and roll radius count only
        // the colliders that remain.
        std::erase(body_->colliders_, this);
        body_->FixturesChanged();
    }
    body_ = nullptr;
    b2body_ = nullptr;
    ownsBody_ = false;
    frame_ = nullptr;
    attached_ = false;
    world_->RemoveCollider(*this);
}

// For a change of body. Touches are kept across the gap, so a contact that still holds under the
// new body need not end and begin again.
void Collider::Rebind() {
    Detach(true);
    Attach();
}

// Makes new fixtures on the same body. The old ones have to go first, as CreateFixtures only
// appends to fixtures_.
void Collider::Rebuild(bool keepTouches) {
    if (!attached_) return;
    if (keepTouches)
        world_->StaleTouchesOf(*this);
    else
        world_->EndTouchesOf(*this);
    DestroyFixtures();
    CapturePlacement();
    CreateFixtures();
    if (body_) body_->FixturesChanged();
}

// Lets go without touching Box2D. With world_ null the destructor returns at once.
void Collider::Forget() {
    world_ = nullptr;
    body_ = nullptr;
    b2body_ = nullptr;
    fixtures_.clear();
    attached_ = false;
    ownsBody_ = false;
}

// ------------------------------------------------------------------ placement

void Collider::CapturePlacement() {
    links_.clear();
    // Records the local transforms from this object up to the frame, leaving the frame out, so a
    // body that moves with its colliders does not count as a change. For a collider on the body's
    // own object the list is empty.
    for (const GameObject* o = &gameObject(); o && o != frame_; o = o->parent())
        links_.push_back({o->localPosition, o->localRotation, o->localScale});
    lossy_ = gameObject().LossyScale();
    framePos_ = frame_->Position();
    frameRot_ = frame_->Rotation();
}

bool Collider::PlacementChanged() const {
    std::size_t i = 0;
    const GameObject* o = &gameObject();
    for (; o && o != frame_; o = o->parent(), ++i)
        if (i >= links_.size() ||
            !(links_[i] == Link{o->localPosition, o->localRotation, o->localScale}))
            return true;
    // Running out of parents means the frame is no longer above this object; fewer links than
    // recorded means one in between was taken out.
    if (!o || i != links_.size()) return true;
    // Catches a scale changed on the frame or above it, which the links do not cover.
    return !(gameObject().LossyScale() == lossy_);
}

void Collider::SyncPlacement() {
    if (!attached_) return;
    if (PlacementChanged()) {
        // A new parent can bring a different body within reach; if the body is still the same, new
        // fixtures are enough.
        if (FindBody() != body_)
            Rebind();
        else
            Rebuild(true);
        return;
    }
    // On a Body, the frame's movement is for that Body to handle.
    if (!ownsBody_) return;
    Vec2 p = frame_->Position();
    float r = frame_->Rotation();
    if (p == framePos_ && r == frameRot_) return;
    // A refused collider has no fixtures, so moving its static body would not bring it back.
    if (!refused_.empty() || !limits::InWorld(p) || !limits::SaneAngle(r)) {
        Rebuild(true);  // leaving the world, or perhaps coming back: CreateFixtures decides
        return;
    }
    // A bare collider moved by code (or animation): its static body follows without losing its
    // contacts; bodies resting nearby wake up to notice.
    framePos_ = p;
    frameRot_ = r;
    b2body_->SetTransform(wk::ToB2(p), r * kDegToRad);
    world_->WakeBodiesNear(*this);
}

// The frame's scale is not taken out again, since a Box2D body has none and fixtures are in
// metres. Example: with the frame at (10, 0) turned 90°, the world point (10, 2) becomes (0, 2)
// and then (2, 0).
Vec2 Collider::ToFrame(Vec2 local) const {
    Vec2 w = gameObject().TransformPoint(local);
    return (w - framePos_).Rotated(-frameRot_);
}

float Collider::MaxRadius() const {
    // A circle stays round under an uneven scale and follows the larger side; mirroring does not
    // matter. Scale (2, -3) turns a radius of 0.5 into 1.5.
    return std::max(std::fabs(lossy_.x), std::fabs(lossy_.y));
}

// ------------------------------------------------------------------ fixtures

namespace {
b2FixtureDef Material(const Collider& c, const b2Shape& shape) {
    b2FixtureDef def;
    def.shape = &shape;
    def.friction = c.friction();
    def.restitution = c.bounciness();
    // Box2D would sum the mass itself, in float and about the body's origin, where a small shape
    // far out loses its inertia to rounding and trips an assertion: the Body works it out instead.
    def.density = 0;
    def.isSensor = c.isTrigger();
    // ForEachOwnContact compares this pointer to tell this collider's fixtures from others on the
    // same body.
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&c);
    return def;
}
}  // namespace

// Returns what is out of bounds, worded to follow the collider's type name in a message, or an
// empty string when all is within reach.
std::string Collider::Reach(const ShapeSpec& s) {
    const bool circle = s.kind == ShapeSpec::Kind::Circle;
    for (Vec2 p : circle ? std::vector<Vec2>{s.center} : s.points)
        if (!limits::InWorld(p))
            return "reaches " + limits::Describe(p) + ", beyond ±" +
                   FormatNumber(limits::kMaxCoordinate) + " m";
    // The negated comparison also catches a NaN radius.
    if (circle && !(s.radius <= limits::kMaxSize))
        return "radius " + FormatNumber(s.radius) + " is beyond " + FormatNumber(limits::kMaxSize) +
               " m";
    return {};
}

// Works out the geometry without creating anything in a world, so CheckSettings and CreateFixtures
// refuse a shape for the same reasons. An empty result means `out` can be used.
std::string Collider::Plan(const ShapeSpec& s, Planned& out) {
    if (auto beyond = Reach(s); !beyond.empty()) return beyond;
    switch (s.kind) {
        case ShapeSpec::Kind::Polygon: {
            auto pieces = shape::ConvexPieces(s.points);
            out.pieces = std::move(pieces.convex);
            return pieces.problem;
        }
        case ShapeSpec::Kind::Circle:
            // b2_linearSlop is Box2D's own length tolerance; a circle no larger than that is
            // refused.
            return s.radius > b2_linearSlop ? "" : "radius too small";
        case ShapeSpec::Kind::Chain: {
            auto chain = shape::ChainPoints(s.points, s.loop);
            out.chain = std::move(chain.points);
            return chain.problem;
        }
    }
    return "has an unknown shape";
}

void Collider::CreateFixtures() {
    // Reset before anything can fail, or a refused circle would still count in the body's roll
    // radius.
    circleRadius_ = 0;
    ShapeSpec s = Shape();
    Planned plan;
    std::string problem;
    // Checked only for a static body of its own; the pose of a real Body is judged by
    // Body::Teleport.
    if (ownsBody_ && !(limits::InWorld(framePos_) && limits::SaneAngle(frameRot_))) {
        problem = "lies at " + limits::Describe(framePos_) + ", outside the world";
    } else {
        // From here on the shape is in the frame's coordinates, scale included, which is what Plan
        // has to measure.
        for (Vec2& p : s.points) p = ToFrame(p);
        s.center = ToFrame(s.center);
        s.radius *= MaxRadius();
        problem = Plan(s, plan);
    }
    if (!problem.empty()) {
        // Once per cause: an animated scale or a moving bare collider rebuilds every step.
        if (problem != refused_)
            Log::Write(gameObject().Path() + ": " + TypeName() + " " + problem +
                       "; it collides with nothing");
        refused_ = problem;
        return;
    }
    refused_.clear();
    // The static body may still be at the origin or at an earlier place, while the points were
    // worked out from framePos_ and frameRot_.
    if (ownsBody_) b2body_->SetTransform(wk::ToB2(framePos_), frameRot_ * kDegToRad);
    auto add = [&](const b2Shape& shape) {
        b2FixtureDef def = Material(*this, shape);
        // CreateFixture copies the shape, so the local shapes below may go out of scope.
        fixtures_.push_back(b2body_->CreateFixture(&def));
    };
    switch (s.kind) {
        case ShapeSpec::Kind::Polygon:
            // Box2D polygons are convex, so an outline such as an L becomes several fixtures of
            // this one collider.
            for (const auto& piece : plan.pieces) {
                auto v = ToB2Points(piece);
                b2PolygonShape polygon;
                polygon.Set(v.data(), static_cast<int32>(v.size()));
                add(polygon);
            }
            break;
        case ShapeSpec::Kind::Circle: {
            b2CircleShape circle;
            circle.m_p = wk::ToB2(s.center);
            circle.m_radius = s.radius;
            add(circle);
            circleRadius_ = s.radius;
            break;
        }
        case ShapeSpec::Kind::Chain: {
            // Box2D's chain segments are solid on their right only: a reversed chain gives the
            // left side, both together a two-sided line that still slides smoothly over the
            // joints.
            auto chain = [&](std::vector<Vec2> run) {
                auto v = ToB2Points(run);
                b2ChainShape c;
                if (s.loop) {
                    c.CreateLoop(v.data(), static_cast<int32>(v.size()));
                } else {
                    // The neighbour points carry the end segments straight on, so the ends do not
                    // act as corners: a run starting (0, 0), (1, 0) gets (-1, 0) before it. This
                    // reads two points from each end, so the run needs at least two.
                    b2Vec2 prev = 2.f * v[0] - v[1];
                    b2Vec2 next = 2.f * v[v.size() - 1] - v[v.size() - 2];
                    c.CreateChain(v.data(), static_cast<int32>(v.size()), prev, next);
                }
                add(c);
            };
            // A one-sided chain is therefore solid on the left of its direction: points running
            // from left to right make a floor that holds what comes from above.
            chain(std::vector<Vec2>(plan.chain.rbegin(), plan.chain.rend()));
            if (!s.oneSided) chain(plan.chain);
            break;
        }
    }
}

void Collider::DestroyFixtures() {
    // Without a body the fixtures no longer exist either, and only the list needs emptying.
    if (!b2body_) {
        fixtures_.clear();
        return;
    }
    world_->Quietly([&] {
        for (b2Fixture* f : fixtures_) b2body_->DestroyFixture(f);
    });
    fixtures_.clear();
}

// ------------------------------------------------------------------ load checks

void Collider::CheckSettings(const LoadContext& ctx, const std::string& path) const {
    using namespace limits;
    CheckRange(ctx, path + "/friction", friction_, 0, kMaxFriction);
    CheckRange(ctx, path + "/bounciness", bounciness_, 0, kMaxBounciness);
    CheckRange(ctx, path + "/density", density_, 0, kMaxDensity);
    CheckPoint(ctx, path + "/offset", offset_);
    CheckShapeSettings(ctx, path);
    CheckPlacement(ctx, path, gameObject());

    // As given, before the object's scale: a shape Box2D cannot hold is a mistake in the data.
    // (A scale may still squeeze it away at run time; it is then left out with a log line.)
    const ShapeSpec local = Shape();
    // The shape names the setting it comes from, so the error points at that entry in the data.
    const std::string at = path + "/" + local.setting;
    Planned plan;
    if (std::string problem = Plan(local, plan); !problem.empty())
        ctx.Fail(at, TypeName() + " " + problem);

    // Where it lands in its body's frame, scale and parents included. The body is the nearest
    // one above, as when the objects come to life.
    const GameObject* frame = nullptr;
    // Goes by the enabled flag and not by simulated_ as FindBody does, since no body is in play
    // while the scene loads.
    for (const GameObject* o = &gameObject(); o && !frame; o = o->parent())
        for (auto& c : o->components())
            if (dynamic_cast<const Body*>(c.get()) && c->enabled()) frame = o;
    if (!frame) frame = &gameObject();
    ShapeSpec framed = local;
    auto toFrame = [&](Vec2 p) {
        return (gameObject().TransformPoint(p) - frame->Position()).Rotated(-frame->Rotation());
    };
    for (Vec2& p : framed.points) p = toFrame(p);
    framed.center = toFrame(framed.center);
    Vec2 lossy = gameObject().LossyScale();
    framed.radius *= std::max(std::fabs(lossy.x), std::fabs(lossy.y));
    // Only the reach is checked again with placement and scale; the shape itself was judged above
    // as given.
    if (std::string beyond = Reach(framed); !beyond.empty())
        ctx.Fail(at, TypeName() + " " + beyond + " with its object's placement and scale");
}

// Out of play there is nothing to rebuild, as the next Attach reads the new settings through
// Shape().
void Collider::ShapeChanged() {
    if (attached_ && world_) world_->Run([this] { Rebuild(true); });
}

// ------------------------------------------------------------------ settings and queries

void Collider::SetTrigger(bool trigger) {
    // Setting the same value again must not end touches that are going on.
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    // Solid contacts and trigger overlaps are different events: end the old ones outright.
    if (attached_ && world_) world_->Run([this] { Rebuild(false); });
}

// Contacts already touching keep the mixed material they started with unless reset.
void Collider::ForEachOwnContact(const std::function<void(b2Contact*)>& fn) {
    if (!b2body_) return;
    const auto self = reinterpret_cast<std::uintptr_t>(this);
    // The list holds the contacts of the whole body, other colliders' included, so each is matched
    // by the pointer stored in Material.
    for (b2ContactEdge* e = b2body_->GetContactList(); e; e = e->next)
        if (e->contact->GetFixtureA()->GetUserData().pointer == self ||
            e->contact->GetFixtureB()->GetUserData().pointer == self)
            fn(e->contact);
}

void Collider::SetFriction(float friction) {
    friction_ = limits::Clamp(friction, 0, limits::kMaxFriction);
    // Friction can be changed on a living fixture, so there is no rebuild and contacts survive.
    for (b2Fixture* f : fixtures_) f->SetFriction(friction_);
    ForEachOwnContact([](b2Contact* c) { c->ResetFriction(); });
}

void Collider::SetBounciness(float bounciness) {
    bounciness_ = limits::Clamp(bounciness, 0, limits::kMaxBounciness);
    for (b2Fixture* f : fixtures_) f->SetRestitution(bounciness_);
    ForEachOwnContact([](b2Contact* c) { c->ResetRestitution(); });
}

void Collider::SetDensity(float density) {
    density_ = limits::Clamp(density, 0, limits::kMaxDensity);
    // The fixtures keep density 0; only the Body's sum changes. A collider on its own static body
    // has no mass to update.
    if (body_ && world_)
        world_->Run([this] {
            // Asked again because the collider may have been detached before the task runs.
            if (body_) body_->FixturesChanged();
        });
}

void Collider::SetOffset(Vec2 offset) {
    // Not clamped here: CreateFixtures checks the reach, and an offset too far out leaves the
    // collider without fixtures.
    offset_ = offset;
    ShapeChanged();
}

bool Collider::IsTouching(const Collider& other) const {
    return PhysicsWorld::IsTouching(*this, other);
}

// Tests the fixtures as last built. A chain has no inside, so it contains no point, and neither
// does a refused or detached collider.
bool Collider::OverlapPoint(Vec2 world) const {
    for (b2Fixture* f : fixtures_)
        if (f->TestPoint(wk::ToB2(world))) return true;
    return false;
}

}  // namespace wk
