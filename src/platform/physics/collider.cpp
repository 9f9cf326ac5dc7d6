#include "platform/physics/collider.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/b2_convert.h"
#include "platform/physics/body.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/shape_math.h"

namespace wk {
namespace {
// Smaller pieces make Box2D fall back to a made-up box (polygons) or assert (chains).
constexpr float kMinArea = 1e-5f;
constexpr float kWeldPolygon = b2_linearSlop;
constexpr float kWeldChain = 2 * b2_linearSlop;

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
    if (world_) world_->Run([this] { Detach(false); });
}

Body* Collider::FindBody() const {
    for (GameObject* o = &gameObject(); o; o = o->parent())
        for (auto& c : o->components())
            if (auto* b = dynamic_cast<Body*>(c.get()); b && b->Alive() && b->simulated_) return b;
    return nullptr;
}

void Collider::Attach() {
    if (attached_ || !world_ || !isActiveAndEnabled()) return;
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
        def.position = wk::ToB2(frame_->Position());
        def.angle = frame_->Rotation() * kDegToRad;
        b2body_ = world_->world_.CreateBody(&def);
        ownsBody_ = true;
    }
    attached_ = true;
    world_->AddCollider(*this);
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
    if (!attached_) return;
    DestroyFixtures();
    if (ownsBody_ && b2body_) world_->Quietly([&] { world_->world_.DestroyBody(b2body_); });
    if (body_) {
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

void Collider::Rebind() {
    Detach(true);
    Attach();
}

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
    if (!o || i != links_.size()) return true;
    return !(gameObject().LossyScale() == lossy_);
}

void Collider::SyncPlacement() {
    if (!attached_) return;
    if (PlacementChanged()) {
        if (FindBody() != body_)
            Rebind();
        else
            Rebuild(true);
        return;
    }
    if (!ownsBody_) return;
    Vec2 p = frame_->Position();
    float r = frame_->Rotation();
    if (p == framePos_ && r == frameRot_) return;
    // A bare collider moved by code (or animation): its static body follows without losing its
    // contacts; bodies resting nearby wake up to notice.
    framePos_ = p;
    frameRot_ = r;
    b2body_->SetTransform(wk::ToB2(p), r * kDegToRad);
    world_->WakeBodiesNear(*this);
}

Vec2 Collider::ToFrame(Vec2 local) const {
    Vec2 w = gameObject().TransformPoint(local);
    return (w - framePos_).Rotated(-frameRot_);
}

float Collider::MaxRadius() const {
    return std::max(std::fabs(lossy_.x), std::fabs(lossy_.y));
}

// ------------------------------------------------------------------ fixtures

void Collider::CreateFixtures() {
    circleRadius_ = 0;
    if (ownsBody_) b2body_->SetTransform(wk::ToB2(framePos_), frameRot_ * kDegToRad);
    BuildShapes();
}

void Collider::DestroyFixtures() {
    if (!b2body_) {
        fixtures_.clear();
        return;
    }
    world_->Quietly([&] {
        for (b2Fixture* f : fixtures_) b2body_->DestroyFixture(f);
    });
    fixtures_.clear();
}

namespace {
b2FixtureDef Material(const Collider& c, const b2Shape& shape) {
    b2FixtureDef def;
    def.shape = &shape;
    def.friction = c.friction();
    def.restitution = c.bounciness();
    def.density = c.density();
    def.isSensor = c.isTrigger();
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&c);
    return def;
}
}  // namespace

void Collider::AddPolygon(const std::vector<Vec2>& localPoints) {
    std::vector<Vec2> pts;
    pts.reserve(localPoints.size());
    for (Vec2 p : localPoints) pts.push_back(ToFrame(p));
    pts = shape::Weld(pts, kWeldPolygon, true);
    float area = pts.size() >= 3 ? shape::SignedArea(pts) : 0.f;
    if (std::fabs(area) < kMinArea) {
        Log::Write(gameObject().Path() + ": " + TypeName() +
                   " has no area; it collides with nothing");
        return;
    }
    if (area < 0) std::reverse(pts.begin(), pts.end());
    auto add = [&](const std::vector<Vec2>& convex) {
        auto v = ToB2Points(convex);
        b2PolygonShape s;
        s.Set(v.data(), static_cast<int32>(v.size()));
        b2FixtureDef def = Material(*this, s);
        fixtures_.push_back(b2body_->CreateFixture(&def));
    };
    if (pts.size() <= static_cast<std::size_t>(b2_maxPolygonVertices) && shape::IsConvex(pts)) {
        add(pts);
        return;
    }
    auto triangles = shape::Triangulate(pts);
    if (triangles.empty())
        Log::Write(gameObject().Path() + ": " + TypeName() + " outline crosses itself");
    for (const auto& t : triangles) {
        std::vector<Vec2> tri(t.begin(), t.end());
        if (shape::SignedArea(tri) >= kMinArea) add(tri);
    }
}

void Collider::AddCircle(Vec2 localCenter, float radius) {
    float r = radius * MaxRadius();
    if (!(r > b2_linearSlop)) {
        Log::Write(gameObject().Path() + ": " + TypeName() +
                   " radius too small; it collides with nothing");
        return;
    }
    b2CircleShape s;
    s.m_p = wk::ToB2(ToFrame(localCenter));
    s.m_radius = r;
    b2FixtureDef def = Material(*this, s);
    fixtures_.push_back(b2body_->CreateFixture(&def));
    circleRadius_ = std::max(circleRadius_, r);
}

void Collider::AddChain(const std::vector<Vec2>& localPoints, bool loop, bool oneSided) {
    std::vector<Vec2> pts;
    pts.reserve(localPoints.size());
    for (Vec2 p : localPoints) pts.push_back(ToFrame(p));
    pts = shape::Weld(pts, kWeldChain, loop);
    if (pts.size() < (loop ? 3u : 2u)) {
        Log::Write(gameObject().Path() + ": " + TypeName() +
                   " needs more points; it collides with nothing");
        return;
    }
    // Box2D's chain segments are solid on their right only: a reversed chain gives the left
    // side, both together a two-sided line that still slides smoothly over the joints.
    auto add = [&](std::vector<Vec2> run) {
        auto v = ToB2Points(run);
        b2ChainShape s;
        if (loop) {
            s.CreateLoop(v.data(), static_cast<int32>(v.size()));
        } else {
            b2Vec2 prev = 2.f * v[0] - v[1];
            b2Vec2 next = 2.f * v[v.size() - 1] - v[v.size() - 2];
            s.CreateChain(v.data(), static_cast<int32>(v.size()), prev, next);
        }
        b2FixtureDef def = Material(*this, s);
        fixtures_.push_back(b2body_->CreateFixture(&def));
    };
    std::vector<Vec2> reversed(pts.rbegin(), pts.rend());
    add(reversed);
    if (!oneSided) add(pts);
}

void Collider::ShapeChanged() {
    if (attached_ && world_) world_->Run([this] { Rebuild(true); });
}

// ------------------------------------------------------------------ settings and queries

void Collider::SetTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    // Solid contacts and trigger overlaps are different events: end the old ones outright.
    if (attached_ && world_) world_->Run([this] { Rebuild(false); });
}

// Contacts already touching keep the mixed material they started with unless reset.
void Collider::ForEachOwnContact(const std::function<void(b2Contact*)>& fn) {
    if (!b2body_) return;
    const auto self = reinterpret_cast<std::uintptr_t>(this);
    for (b2ContactEdge* e = b2body_->GetContactList(); e; e = e->next)
        if (e->contact->GetFixtureA()->GetUserData().pointer == self ||
            e->contact->GetFixtureB()->GetUserData().pointer == self)
            fn(e->contact);
}

void Collider::SetFriction(float friction) {
    friction_ = friction;
    for (b2Fixture* f : fixtures_) f->SetFriction(friction);
    ForEachOwnContact([](b2Contact* c) { c->ResetFriction(); });
}

void Collider::SetBounciness(float bounciness) {
    bounciness_ = bounciness;
    for (b2Fixture* f : fixtures_) f->SetRestitution(bounciness);
    ForEachOwnContact([](b2Contact* c) { c->ResetRestitution(); });
}

void Collider::SetDensity(float density) {
    density_ = density;
    for (b2Fixture* f : fixtures_) f->SetDensity(density);
    if (body_ && world_)
        world_->Run([this] {
            if (body_) body_->FixturesChanged();
        });
}

void Collider::SetOffset(Vec2 offset) {
    offset_ = offset;
    ShapeChanged();
}

bool Collider::IsTouching(const Collider& other) const {
    return PhysicsWorld::IsTouching(*this, other);
}

bool Collider::OverlapPoint(Vec2 world) const {
    for (b2Fixture* f : fixtures_)
        if (f->TestPoint(wk::ToB2(world))) return true;
    return false;
}

}  // namespace wk
