/*
 * Advances the Box2D world and keeps game objects and touch events in agreement with it. During a
 * step the Listener feeds contacts into touches_, which has one entry per pair of colliders, and
 * the first and last contact of a pair append to events_. Changes asked for while the world is
 * locked wait in pending_ and run once the step is over. Transforms are written back before events
 * are dispatched, so handlers see the new poses. The poses stored at that point also serve
 * RenderPose, which the renderer reaches through the hook set in the constructor.
 */
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/physics/b2_convert.h"
#include "platform/physics/collider.h"
#include "platform/physics/level_taps.h"
#include "platform/render/pose_source.h"

namespace wk {
namespace {
bool InterpolatedBodyPose(const GameObject& obj, double stepAlpha, Vec2& position, float& rotation);
}  // namespace

namespace {

// Null when the fixture carries no collider; callers test for that before using the result.
Collider* ColliderOf(const b2Fixture* f) {
    // Box2D has no const accessor for the user data.
    return reinterpret_cast<Collider*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}

// One sensor is enough to make the pair a trigger.
bool IsSolid(const b2Contact* c) {
    return !c->GetFixtureA()->IsSensor() && !c->GetFixtureB()->IsSensor();
}

// Number of ancestors: 0 for a root object, 2 for a grandchild. AfterStep sorts by it.
int Depth(const GameObject& o) {
    int d = 0;
    for (const GameObject* p = o.parent(); p; p = p->parent()) ++d;
    return d;
}

}  // namespace

// Records only: nothing of ours may run while Box2D steps.
class PhysicsWorld::Listener final : public b2ContactListener {
  public:
    explicit Listener(PhysicsWorld& world) : world_(world) {}
    void BeginContact(b2Contact* contact) override { world_.BeginTouch(contact); }
    void EndContact(b2Contact* contact) override { world_.EndTouch(contact); }

  private:
    PhysicsWorld& world_;
};

PhysicsWorld::PhysicsWorld(Engine& engine)
    : engine_(engine), world_(b2Vec2(0.f, -9.81f)), listener_(std::make_unique<Listener>(*this)) {
    world_.SetContactListener(listener_.get());
    taps_ = std::make_unique<LevelTaps>(engine, *this);
    SetPoseSource(engine, &InterpolatedBodyPose);
}

PhysicsWorld::~PhysicsWorld() {
    taps_.reset();
    // Components normally leave first; any still here must not reach back into a dead world.
    for (Body* b : bodies_) b->Forget();
    for (Collider* c : colliders_) c->Forget();
    // listener_ is declared after world_ and so is destroyed before it; clearing the pointer keeps
    // the Box2D world from holding a dangling one meanwhile.
    world_.SetContactListener(nullptr);
}

Vec2 PhysicsWorld::gravity() const {
    return FromB2(world_.GetGravity());
}

void PhysicsWorld::SetGravity(Vec2 gravity) {
    // Box2D just stores the vector and wakes nobody: a sleeping body feels the new gravity once
    // something wakes it.
    world_.SetGravity(ToB2(gravity));
}

void PhysicsWorld::Run(std::function<void()> fn) {
    // Deferred work runs right after the step, in the same frame: objects destroyed meanwhile
    // are still in the engine's graveyard then, so the captured components are still there.
    if (world_.IsLocked())
        pending_.push_back(std::move(fn));
    else
        fn();
}

void PhysicsWorld::RunPending() {
    while (!pending_.empty()) {
        // The batch is moved out first, so a function that queues more work appends to pending_
        // and not to the vector being walked; the outer loop then picks that work up.
        auto batch = std::move(pending_);
        pending_.clear();
        for (auto& fn : batch) fn();
    }
}

void PhysicsWorld::RemoveBody(Body& b) {
    std::erase(bodies_, &b);
}

void PhysicsWorld::RemoveCollider(Collider& c) {
    std::erase(colliders_, &c);
}

// ------------------------------------------------------------------ the step

void PhysicsWorld::PhysicsStep(Engine&, double dt) {
    const float h = static_cast<float>(dt);
    // The order matters. Deferred changes and teleports must reach Box2D before driven velocities
    // are worked out from body positions. Touches marked stale beforehand get their chance to
    // begin again during Step, so the sweep follows it, and dispatch comes last to include the
    // exits the sweep adds.
    RunPending();
    SyncFromTransforms();
    PrepareBodies(h);
    world_.Step(h, kVelocityIterations, kPositionIterations);
    RunPending();
    AfterStep();
    SweepStaleTouches();
    DispatchEvents();
}

void PhysicsWorld::SyncFromTransforms() {
    for (Body* b : bodies_) {
        if (!b->simulated_) continue;
        const GameObject& o = b->gameObject();
        // synced_ is the pose read back after the last step, so any difference means that code
        // moved the object or one of its parents since. The comparison can be exact because
        // nothing is recomputed in between.
        if (!(Pose{o.Position(), o.Rotation()} == b->synced_)) b->Teleport();
    }
    scratch_ = colliders_;  // rebuilding reorders the list
    for (Collider* c : scratch_) c->SyncPlacement();
}

void PhysicsWorld::PrepareBodies(float dt) {
    const float g = world_.GetGravity().Length();
    for (Body* b : bodies_) {
        b2Body* body = b->b2body();
        if (!body) continue;
        if (b->moving_ || b->moveRotation_) {
            // Both velocities are saved even when only one is driven, because AfterStep restores
            // both.
            b->keptVelocity_ = FromB2(body->GetLinearVelocity());
            b->keptAngular_ = body->GetAngularVelocity();
            if (b->moving_)
                body->SetLinearVelocity(ToB2((b->moveTarget_ - FromB2(body->GetPosition())) / dt));
            // The target is in degrees and Box2D's angle in radians. The difference is not
            // wrapped: going from 350 to 10 degrees turns back through 340.
            if (b->moveRotation_)
                body->SetAngularVelocity((b->moveAngle_ * kDegToRad - body->GetAngle()) / dt);
        }
        if (body->GetType() != b2_dynamicBody || b->rollingResistance_ <= 0 ||
            b->rollRadius_ <= 0 || !body->IsAwake())
            continue;
        float w = body->GetAngularVelocity();
        if (w == 0) continue;
        // Rolling resistance needs something solid to roll on; a body in the air, or inside
        // nothing but triggers, is not braked.
        bool touching = false;
        for (b2ContactEdge* e = body->GetContactList(); e && !touching; e = e->next)
            touching = e->contact->IsTouching() && IsSolid(e->contact);
        if (!touching) continue;
        // Resistance times weight times radius: 0.1 for a 2 kg body of radius 0.5 under 9.81 gives
        // a torque of 0.981. If it turns at 0.05 rad/s with inertia 0.25 and dt 0.02, stop is
        // 0.625, and the smaller value is applied.
        float brake = b->rollingResistance_ * body->GetMass() * g * std::fabs(b->gravityScale_) *
                      b->rollRadius_;
        float stop = std::fabs(w) * body->GetInertia() / dt;  // never turn it the other way
        float t = std::min(brake, stop);
        body->ApplyTorque(w > 0 ? -t : t, false);
    }
}

void PhysicsWorld::AfterStep() {
    // Driven moves last one step; the body then goes on at the velocity it had.
    for (Body* b : bodies_) {
        if (!(b->moving_ || b->moveRotation_)) continue;
        if (b2Body* body = b->b2body()) {
            body->SetLinearVelocity(ToB2(b->keptVelocity_));
            body->SetAngularVelocity(b->keptAngular_);
        }
        // Cleared even when the Box2D body is gone, so an old target cannot drive a body created
        // later.
        b->moving_ = b->moveRotation_ = false;
    }
    // Parents first, so a child body's local transform is worked out from its parent's new pose.
    order_.clear();
    // Without nesting no transform depends on another body's, so the sort is skipped. When it
    // runs, it is stable and keeps creation order among bodies of equal depth.
    bool nested = false;
    for (Body* b : bodies_) {
        b2Body* body = b->b2body();
        if (!body || body->GetType() == b2_staticBody) continue;
        int d = Depth(b->gameObject());
        nested = nested || d > 0;
        order_.push_back({d, b});
    }
    if (nested)
        std::stable_sort(order_.begin(), order_.end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
    for (auto& [depth, b] : order_) {
        b2Body* body = b->b2body_;
        // A sleeping body has not moved, so its object's transform is left as it is.
        if (!body->IsAwake()) continue;
        GameObject& o = b->gameObject();
        o.SetPosition(FromB2(body->GetPosition()));
        o.SetRotation(body->GetAngle() * kRadToDeg);
    }
    // A second pass, because a world pose is final only once the parents' transforms are written.
    // The pose is read back from the object and not taken from Box2D, so rounding through the
    // parents' transforms is not mistaken for a teleport by SyncFromTransforms. Sleepers take part
    // too: their prev_ catches up with cur_, and they stop being drawn in motion.
    for (auto& [depth, b] : order_) {
        const GameObject& o = b->gameObject();
        Pose p{o.Position(), o.Rotation()};
        b->synced_ = p;
        b->prev_ = b->cur_;
        b->cur_ = p;
    }
}

// Works on bounding boxes, so it may wake bodies that are near the collider without touching it. A
// chain has one box per segment, hence the loop over children. The fixtures must still exist when
// this is called.
void PhysicsWorld::WakeBodiesNear(const Collider& c) {
    struct Waker final : b2QueryCallback {
        bool ReportFixture(b2Fixture* f) override {
            if (f->GetBody()->GetType() != b2_staticBody) f->GetBody()->SetAwake(true);
            return true;
        }
    } waker;
    for (b2Fixture* f : c.fixtures_)
        for (int32 i = 0; i < f->GetShape()->GetChildCount(); ++i)
            world_.QueryAABB(&waker, f->GetAABB(i));
}

// ------------------------------------------------------------------ touches and events

void PhysicsWorld::BeginTouch(b2Contact* contact) {
    if (quiet_) return;
    Collider* ca = ColliderOf(contact->GetFixtureA());
    Collider* cb = ColliderOf(contact->GetFixtureB());
    if (!ca || !cb) return;
    // Box2D may report a pair in either order; sorting by serial gives both orders the same key.
    if (ca->serial_ > cb->serial_) std::swap(ca, cb);
    // An existing entry is left as it is. A box resting on two segments of a chain begins two
    // contacts: the first creates the touch and queues Enter, the second just raises count to 2.
    auto [it, fresh] = touches_.try_emplace(TouchKey{ca->serial_, cb->serial_},
                                            Touch{ca, cb, 0, !IsSolid(contact), false});
    Touch& t = it->second;
    ++t.count;
    // A stale touch coming back is the same touch going on: no new event.
    if (fresh) events_.push_back(MakeEvent(EventKind::Enter, t, contact));
}

void PhysicsWorld::EndTouch(b2Contact* contact) {
    if (quiet_) return;
    Collider* ca = ColliderOf(contact->GetFixtureA());
    Collider* cb = ColliderOf(contact->GetFixtureB());
    if (!ca || !cb) return;
    if (ca->serial_ > cb->serial_) std::swap(ca, cb);
    auto it = touches_.find(TouchKey{ca->serial_, cb->serial_});
    // A count of zero belongs to a stale touch whose old contacts were already written off, so
    // there is nothing left to end.
    if (it == touches_.end() || it->second.count <= 0) return;
    Touch& t = it->second;
    if (--t.count > 0 || t.stale) return;  // stale ones are settled by the sweep
    // The event is built before the erase because t refers into the map entry.
    events_.push_back(MakeEvent(EventKind::Exit, t, contact));
    touches_.erase(it);
}

// The events are built now, while both colliders can still be read, and wait in events_ for
// dispatch. With no contact to pass, they carry no contact points.
void PhysicsWorld::EndTouchesOf(const Collider& c) {
    for (auto it = touches_.begin(); it != touches_.end();) {
        if (it->second.a == &c || it->second.b == &c) {
            events_.push_back(MakeEvent(EventKind::Exit, it->second, nullptr));
            it = touches_.erase(it);
        } else {
            ++it;
        }
    }
}

void PhysicsWorld::StaleTouchesOf(const Collider& c) {
    for (auto& [key, t] : touches_) {
        if (t.a != &c && t.b != &c) continue;
        // The old contacts go away with the old fixtures without being counted down, so counting
        // starts afresh from zero for the new ones.
        t.count = 0;
        t.stale = true;
        haveStale_ = true;
        // Box2D only updates contacts of awake bodies: sleepers must wake to touch again.
        for (const Collider* side : {t.a, t.b})
            if (side->b2body_ && side->b2body_->GetType() != b2_staticBody)
                side->b2body_->SetAwake(true);
    }
}

void PhysicsWorld::SweepStaleTouches() {
    if (!haveStale_) return;
    haveStale_ = false;
    for (auto it = touches_.begin(); it != touches_.end();) {
        Touch& t = it->second;
        // A rebuilt collider still resting on its neighbour went from 0 to 1 during the step, so
        // it just loses the mark and no event is sent. One that did not touch again is still at 0
        // and gets its Exit here.
        if (t.stale && t.count == 0) {
            events_.push_back(MakeEvent(EventKind::Exit, t, nullptr));
            it = touches_.erase(it);
        } else {
            t.stale = false;
            ++it;
        }
    }
}

// Unlike EndTouchesOf, queues no Exit, so neither side hears that the touch is over.
void PhysicsWorld::DropTouchesSilently(const Collider& c) {
    std::erase_if(touches_, [&](const auto& kv) { return kv.second.a == &c || kv.second.b == &c; });
}

PhysicsWorld::Event PhysicsWorld::MakeEvent(EventKind kind, const Touch& t,
                                            const b2Contact* contact) const {
    // Each side gets its own view of the touch, with self and other exchanged.
    Event e{kind, t.trigger, MakeSide(*t.a, *t.b, t.trigger, contact),
            MakeSide(*t.b, *t.a, t.trigger, contact)};
    return e;
}

PhysicsWorld::Side PhysicsWorld::MakeSide(Collider& self, Collider& other, bool trigger,
                                          const b2Contact* contact) const {
    Side s;
    Collision& c = s.data;
    c.self = &self;
    c.otherCollider = &other;
    c.otherColliderObject = &other.gameObject();
    c.otherBody = other.body_;
    // A collider that belongs to a Body is reported under the body's object, which may be a parent
    // of the collider's own; otherwise the two are the same object.
    GameObject& otherObject = other.body_ ? other.body_->gameObject() : other.gameObject();
    c.otherObject = &otherObject;
    c.otherColliderTag = other.gameObject().tag;
    c.otherObjectTag = otherObject.tag;
    c.trigger = trigger;
    // Where velocities are compared when there is no contact point: the centre of mass of self's
    // body.
    b2Vec2 at = self.b2body_ ? self.b2body_->GetWorldCenter() : b2Vec2_zero;
    if (contact && !trigger) {
        b2WorldManifold wm;
        contact->GetWorldManifold(&wm);
        int n = contact->GetManifold()->pointCount;
        for (int i = 0; i < n; ++i) c.points.push_back(FromB2(wm.points[i]));
        // The touch is ordered by serial, which need not match the contact's fixture order, so the
        // contact itself is asked which side is A.
        bool selfIsA = ColliderOf(contact->GetFixtureA()) == &self;
        c.normal = selfIsA ? FromB2(wm.normal) : -FromB2(wm.normal);
        if (n > 0) at = wm.points[0];
    }
    // Other minus self, both taken at the same world point so that spin counts: self moving at 2
    // m/s towards an other coming at -3 m/s gives -5.
    if (self.b2body_ && other.b2body_)
        c.relativeVelocity = FromB2(other.b2body_->GetLinearVelocityFromWorldPoint(at) -
                                    self.b2body_->GetLinearVelocityFromWorldPoint(at));
    s.colliderObject = &self.gameObject();
    if (self.body_) s.bodyObject = &self.body_->gameObject();
    return s;
}

void PhysicsWorld::DispatchEvents() {
    // A handler that gets back here returns at once; whatever it queued is delivered by the loop
    // already running.
    if (dispatching_) return;
    dispatching_ = true;
    // Handlers may end more touches (deactivating, destroying): those join the end of the queue.
    for (std::size_t i = 0; i < events_.size(); ++i) {
        // The index and the move are both needed: a handler that queues an event can make events_
        // reallocate, which would invalidate an iterator or a reference into it.
        Event e = std::move(events_[i]);
        Deliver(e.kind, e.trigger, e.a);
        Deliver(e.kind, e.trigger, e.b);
    }
    events_.clear();
    dispatching_ = false;
}

void PhysicsWorld::Deliver(EventKind kind, bool trigger, const Side& side) {
    // Only DispatchEvents calls this, and never while it is already dispatching: one list will do.
    std::vector<Handle<Component>>& targets = listeners_;
    targets.clear();
    GameObject* own = side.colliderObject.get();
    GameObject* bodyObject = side.bodyObject.get();
    // Targets are collected as handles before any handler runs, since a handler may add or remove
    // components and so upset a walk over the live lists.
    if (own)
        for (auto& c : own->components()) targets.emplace_back(c.get());
    // The body's object hears about touches of colliders below it; the test keeps a collider on
    // the body's own object from being told twice.
    if (bodyObject && bodyObject != own)
        for (auto& c : bodyObject->components()) targets.emplace_back(c.get());
    // Destroyed components (and the whole side of a destroyed object) hear nothing more.
    for (auto& h : targets) {
        Component* c = h.get();
        if (!c) continue;
        if (kind == EventKind::Enter)
            trigger ? c->OnTriggerEnter(side.data) : c->OnCollisionEnter(side.data);
        else
            trigger ? c->OnTriggerExit(side.data) : c->OnCollisionExit(side.data);
    }
    targets.clear();
}

// ------------------------------------------------------------------ queries

std::vector<Collider*> PhysicsWorld::OverlapPoint(Vec2 world) const {
    struct Query final : b2QueryCallback {
        b2Vec2 p;
        std::vector<Collider*> hits;
        bool ReportFixture(b2Fixture* f) override {
            Collider* c = ColliderOf(f);
            // The box query yields mere candidates; TestPoint decides. A collider made of several
            // fixtures is listed once. Chains enclose no area for Box2D, so TestPoint is false for
            // them.
            if (c && f->TestPoint(p) && std::find(hits.begin(), hits.end(), c) == hits.end())
                hits.push_back(c);
            return true;
        }
    } q;
    q.p = ToB2(world);
    b2AABB box;
    box.lowerBound = q.p - b2Vec2(1e-4f, 1e-4f);
    box.upperBound = q.p + b2Vec2(1e-4f, 1e-4f);
    world_.QueryAABB(&q, box);
    // Box2D reports hits in the order of its internal tree; sorting by serial makes the result
    // repeatable.
    std::sort(q.hits.begin(), q.hits.end(),
              [](const Collider* a, const Collider* b) { return a->serial() < b->serial(); });
    return q.hits;
}

bool PhysicsWorld::IsTouching(const Collider& a, const Collider& b) {
    // Fixtures of one body do not collide with each other in Box2D, so there is no contact to look
    // for.
    if (!a.attached_ || !b.attached_ || a.b2body_ == b.b2body_) return false;
    for (b2ContactEdge* e = a.b2body_->GetContactList(); e; e = e->next) {
        // A contact exists as soon as bounding boxes overlap; IsTouching tells whether the shapes
        // met at the last update. Overlaps with sensors count as well.
        if (!e->contact->IsTouching()) continue;
        const Collider* ca = ColliderOf(e->contact->GetFixtureA());
        const Collider* cb = ColliderOf(e->contact->GetFixtureB());
        if ((ca == &a && cb == &b) || (ca == &b && cb == &a)) return true;
    }
    return false;
}

// ------------------------------------------------------------------ drawing

Pose PhysicsWorld::RenderPose(const GameObject& obj, double alpha) const {
    Pose now{obj.Position(), obj.Rotation()};
    const Body* body = nullptr;
    // The search starts at the object itself and climbs, so the nearest simulated body wins.
    // Bodies that are dead or not simulated are passed over.
    for (const GameObject* o = &obj; o && !body; o = o->parent())
        for (auto& c : o->components())
            if (auto* b = dynamic_cast<const Body*>(c.get()); b && b->Alive() && b->simulated_) {
                body = b;
                break;
            }
    if (!body || body->kind_ == BodyKind::Static) return now;
    const GameObject& bo = body->gameObject();
    Pose bodyNow{bo.Position(), bo.Rotation()};
    // Moved by code since the step: draw it where it now is.
    if (!(bodyNow == body->synced_)) return now;
    Pose at = body->InterpolatedPose(alpha);
    float turn = at.rotation - bodyNow.rotation;
    // Keeps the object's offset from the body, turned by as much as the drawn body differs from
    // its current pose. With the body now at (2, 0) but drawn at (1.5, 0) without a turn, a child
    // at (2, 1) is drawn at (1.5, 1).
    return {at.position + (now.position - bodyNow.position).Rotated(turn), now.rotation + turn};
}

Pose RenderPose(const GameObject& obj, double alpha) {
    if (auto* w = obj.engine().FindService<PhysicsWorld>()) return w->RenderPose(obj, alpha);
    return {obj.Position(), obj.Rotation()};
}

namespace {
// The renderer's pose hook: answers for objects that carry a body themselves; their children
// are composed from it by the renderer.
bool InterpolatedBodyPose(const GameObject& obj, double stepAlpha, Vec2& position,
                          float& rotation) {
    bool hasBody = false;
    // The body need not be simulated: RenderPose then uses one further up, or the plain transform.
    for (auto& c : obj.components())
        if (dynamic_cast<const Body*>(c.get()) && c->Alive()) hasBody = true;
    if (!hasBody) return false;
    Pose p = RenderPose(obj, stepAlpha);
    position = p.position;
    rotation = p.rotation;
    return true;
}
}  // namespace

}  // namespace wk
