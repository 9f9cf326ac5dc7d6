/*
 * Drives one engine's frame and the life cycle of its objects and components. A frame turns a real
 * delta into game time, then passes control between subsystems, components, the scheduler and the
 * scene loader in a fixed order. Components enter live_ when they awake and wait in startQueue_
 * for Start; the frame loops walk live_ by index, with livePhases_ kept parallel to it. Destroying
 * a component nulls its slot, and ownership of what was destroyed moves to a graveyard, so
 * pointers still in use during the frame stay valid until CollectGarbage ends it.
 */
#include "platform/core/engine.h"

#include <algorithm>
#include <cassert>

#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/scene_builder.h"
#include "platform/prefs/prefs.h"

namespace wk {
namespace {
// Top of this thread's stack of engines; previous_ links each engine to the one below it.
thread_local Engine* t_current = nullptr;

// Pre-order: a parent comes before its children, siblings in list order. The pointers are raw, so
// callers that go on to run component code turn them into handles first.
void CollectTree(GameObject& o, std::vector<GameObject*>& out) {
    out.push_back(&o);
    for (auto& c : o.children()) CollectTree(*c, out);
}

// What the frame loops call on a component; a type unknown to the registry may have either.
enum Phase : std::uint8_t { kFixedUpdate = 1, kUpdate = 2 };

// A type with only an update call gives 2; a null type gives 1 | 2 = 3, so the component is called
// in both loops.
std::uint8_t PhasesOf(const TypeDesc* type) {
    if (!type) return kFixedUpdate | kUpdate;
    return static_cast<std::uint8_t>((type->fixedUpdates ? kFixedUpdate : 0) |
                                     (type->updates ? kUpdate : 0));
}
}  // namespace

// clock_ is declared before virtualClock_ in the class and so is initialised first; the cast
// relies on that order.
Engine::Engine(std::unique_ptr<ClockSource> clock)
    : clock_(clock ? std::move(clock) : std::make_unique<VirtualClock>()),
      virtualClock_(dynamic_cast<VirtualClock*>(clock_.get())),
      previous_(t_current) {
    // One engine runs per thread; a tool may make a short-lived one while another waits (a level
    // run inside a test), so engines nest and must end in reverse order.
    t_current = this;
    // Baseline for the first measured delta, which would otherwise count from zero.
    lastClock_ = clock_->Now();
}

Engine::~Engine() {
    // Objects first (their components may still talk to subsystems), then the subsystems.
    loader_.UnloadAll();
    // Emptied while the services still exist, because the destructors run here.
    graveyard_.clear();
    componentGraveyard_.clear();
    scheduler_.Clear();
    // Subsystems end from the highest Order() to the lowest, and among equals the last added goes
    // first. Each pointer leaves ordered_ before its owner is erased, so the list never holds a
    // dead subsystem.
    while (!ordered_.empty()) {
        Subsystem* s = ordered_.back();
        ordered_.pop_back();
        for (auto it = services_.begin(); it != services_.end(); ++it)
            if (it->second.get() == s) {
                services_.erase(it);
                break;
            }
    }
    services_.clear();
    assert(t_current == this && "engines on one thread end in reverse order");
    t_current = previous_;
}

Engine& Engine::Current() {
    assert(t_current && "no engine on this thread");
    return *t_current;
}

Engine* Engine::CurrentOrNull() {
    return t_current;
}

// Made on first use. The body sits here because the header only forward-declares Prefs, and
// make_unique needs the full type.
Prefs& Engine::prefs() {
    if (!prefs_) prefs_ = std::make_unique<Prefs>();
    return *prefs_;
}

VirtualClock* Engine::virtualClock() {
    return virtualClock_;
}

void Engine::AddSubsystem(std::type_index type, std::unique_ptr<Subsystem> s) {
    Subsystem* raw = s.get();
    services_[type] = std::move(s);
    // upper_bound places a newcomer after those of equal order, so ties keep the order they were
    // added in: adding 10 to 0, 10, 20 puts it at index 2.
    auto at = std::upper_bound(ordered_.begin(), ordered_.end(), raw,
                               [](Subsystem* a, Subsystem* b) { return a->Order() < b->Order(); });
    ordered_.insert(at, raw);
}

// ------------------------------------------------------------------ frame

void Engine::Frame() {
    if (VirtualClock* v = virtualClock()) {
        Frame(virtualFrameDelta);
        (void)v;
        return;
    }
    double now = clock_->Now();
    double delta = now - lastClock_;
    // Stored before the frame runs, so the time this frame takes counts towards the next delta.
    lastClock_ = now;
    Frame(delta);
}

void Engine::Frame(double realDelta) {
    assert(t_current == this && "an engine runs on the thread that made it");
    if (VirtualClock* v = virtualClock()) {
        // The clock moves by the full, unclamped delta, while the game's times below move by the
        // clamped one.
        v->Advance(realDelta);
        lastClock_ = v->Now();
    }
    // A long stall is cut to kMaxDelta, which also bounds the fixed steps it can cause; a negative
    // delta becomes 0.
    double delta = std::clamp(realDelta, 0.0, Time::kMaxDelta);
    time_.frameCount++;
    time_.unscaledDeltaTime = delta;
    time_.realtime += delta;
    // A negative scale counts as 0, so game time can stop but not run backwards. At scale 0.5 a
    // delta of 0.02 gives a gameDelta of 0.01.
    double scale = std::max(0.0, time_.timeScale);
    double gameDelta = delta * scale;
    time_.deltaTime = gameDelta;
    time_.time += gameDelta;

    // 1. platform events and pointer dispatch
    for (std::size_t i = 0; i < ordered_.size(); ++i) ordered_[i]->PollEvents(*this);
    input_.Dispatch();

    // 2. fixed steps
    RunPendingStarts();
    // Uses the scale read above, so a timeScale changed inside a step does not alter how many
    // steps this frame runs.
    int steps = FixedStepsFor(delta, scale, time_.fixedAccumulator);
    for (int s = 0; s < steps; ++s) {
        time_.inFixedStep = true;
        // Code called inside a step reads the step length as deltaTime; the frame's own value is
        // put back after each step.
        time_.deltaTime = Time::kFixedStep;
        // The count is taken up front and slots are nulled rather than erased, so calls may add or
        // destroy components during the loop. One added in a step has not started yet: it starts
        // after the steps and can get Update this same frame, but no FixedUpdate before the next.
        std::size_t n = live_.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (!(livePhases_[i] & kFixedUpdate)) continue;
            Component* c = live_[i];
            if (c && c->started_ && c->isActiveAndEnabled()) c->FixedUpdate();
        }
        for (std::size_t i = 0; i < ordered_.size(); ++i)
            ordered_[i]->PhysicsStep(*this, Time::kFixedStep);
        time_.fixedStepCount++;
        // Still inside the step, so resumed routines see inFixedStep and the fixed deltaTime.
        scheduler_.ResumeRoutines(true);
        time_.inFixedStep = false;
        time_.deltaTime = gameDelta;
    }

    // 3. per-frame calls
    RunPendingStarts();
    {
        std::size_t n = live_.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (!(livePhases_[i] & kUpdate)) continue;
            Component* c = live_[i];
            if (c && c->started_ && c->isActiveAndEnabled()) c->Update();
        }
    }

    // 4. background operations, delayed calls, routines
    loader_.FinishBackgroundOps();
    // Destroys come before calls and routines because destroying an object cancels both for its
    // components.
    scheduler_.RunDelayedDestroys();
    scheduler_.RunDelayedCalls();
    scheduler_.ResumeRoutines(false);

    // 5. animation and tweens; 6. audio and drawing
    for (std::size_t i = 0; i < ordered_.size(); ++i) ordered_[i]->Animate(*this, gameDelta, delta);
    for (std::size_t i = 0; i < ordered_.size(); ++i) ordered_[i]->AudioSweep(*this);
    for (std::size_t i = 0; i < ordered_.size(); ++i) ordered_[i]->Draw(*this, time_.StepAlpha());

    CollectGarbage();
}

int Engine::RunFor(double seconds, const std::function<bool()>& until) {
    int frames = 0;
    // The small slack absorbs rounding in the summed deltas: 60 frames of 1/60 s that add up to a
    // hair under 1 must not cause a 61st. With zero or negative seconds no frame runs.
    double end = time_.realtime + seconds - 1e-9;
    while (time_.realtime < end && !quit_) {
        Frame(virtualClock() ? virtualFrameDelta : std::max(0.0, clock_->Now() - lastClock_));
        ++frames;
        if (until && until()) break;
    }
    return frames;
}

// Setting the same state again does nothing. Components hear of it before subsystems, and disabled
// or inactive ones are told too, since only Alive() is checked.
void Engine::SetAppPaused(bool paused) {
    if (appPaused_ == paused) return;
    appPaused_ = paused;
    std::size_t n = live_.size();
    for (std::size_t i = 0; i < n; ++i)
        if (Component* c = live_[i]; c && c->Alive()) c->OnApplicationPause(paused);
    for (std::size_t i = 0; i < ordered_.size(); ++i) ordered_[i]->AppPause(*this, paused);
}

void Engine::RunPendingStarts() {
    // Starts may activate objects whose own starts then run in the same pass.
    for (int guard = 0; guard < 64 && !startQueue_.empty(); ++guard) {
        std::vector<Handle<Component>> queue;
        // Swapped out because Start may push to startQueue_ while this pass is iterating.
        queue.swap(startQueue_);
        for (auto& h : queue) {
            Component* c = h.get();
            // A component may be queued twice, for instance when toggled before its start, and
            // started_ keeps Start to one call. One that is inactive or disabled now is dropped;
            // OnComponentAdded queues it again when it comes back.
            if (!c || c->started_ || !c->isActiveAndEnabled()) continue;
            c->started_ = true;
            c->Start();
        }
    }
}

// ------------------------------------------------------------------ life cycle

void Engine::ActivateBatch(const std::vector<GameObject*>& roots) {
    std::vector<Component*> batch;
    for (GameObject* root : roots) {
        std::vector<GameObject*> objs;
        CollectTree(*root, objs);
        for (GameObject* o : objs) {
            if (!o->activeInHierarchy()) continue;
            for (auto& c : o->components_) batch.push_back(c.get());
        }
    }
    // Lower order first, and 0 for types without a description. The sort is stable, so equal
    // orders keep tree order: A(0), B(-5), C(0) becomes B, A, C.
    std::stable_sort(batch.begin(), batch.end(), [](Component* a, Component* b) {
        int oa = a->type_ ? a->type_->order : 0, ob = b->type_ ? b->type_->order : 0;
        return oa < ob;
    });
    // Handles, because an earlier component's Awake or OnEnable may destroy or deactivate later
    // members of the batch; both are checked again before each call.
    std::vector<Handle<Component>> handles(batch.begin(), batch.end());
    for (auto& h : handles) {
        Component* c = h.get();
        if (!c || !c->gameObject().activeInHierarchy()) continue;
        OnComponentAdded(*c);
    }
}

// Brings a component up to date and runs only what is still due, so it serves new, reactivated and
// re-enabled components alike. Awake happens once even if the component is disabled, OnEnable
// follows if it is enabled, and Start is left to RunPendingStarts.
void Engine::OnComponentAdded(Component& c) {
    Handle<Component> h(&c);
    if (!c.awoken_) {
        c.awoken_ = true;
        // The index lets destruction find the slot without a search. live_ and livePhases_ must
        // grow together.
        c.liveIndex_ = live_.size();
        live_.push_back(&c);
        livePhases_.push_back(PhasesOf(c.type_));
        c.Awake();
        // Awake may have destroyed the component or switched its object off; then neither OnEnable
        // nor Start is due now.
        if (!h || !c.gameObject().activeInHierarchy()) return;
    }
    if (c.enabled_ && !c.enableCalled_) {
        // Set before the call. The flag pairs each OnEnable with one OnDisable.
        c.enableCalled_ = true;
        c.OnEnable();
    }
    if (h && !c.started_) startQueue_.push_back(h);
}

void Engine::OnActiveChanged(GameObject& root) {
    if (root.activeInHierarchy())
        ActivateBatch({&root});
    else
        Deactivate(root);
}

// Enabling a component on an inactive object does nothing yet; ActivateBatch picks it up when the
// object turns on. Disabling leaves its routines running, unlike Deactivate.
void Engine::OnComponentEnabledChanged(Component& c) {
    if (c.enabled_ && c.gameObject().activeInHierarchy()) {
        OnComponentAdded(c);
    } else if (!c.enabled_ && c.enableCalled_) {
        c.enableCalled_ = false;
        c.OnDisable();
    }
}

void Engine::Deactivate(GameObject& obj) {
    // Called once the subtree's flags are already off.
    std::vector<GameObject*> objs;
    CollectTree(obj, objs);
    std::vector<Handle<Component>> comps;
    for (GameObject* o : objs)
        for (auto& c : o->components_) comps.emplace_back(c.get());
    for (auto& h : comps) {
        Component* c = h.get();
        if (!c) continue;
        // Active state is read again because an earlier OnDisable may have switched the object
        // back on.
        if (c->enableCalled_ && !c->gameObject().activeInHierarchy()) {
            c->enableCalled_ = false;
            c->OnDisable();
        }
        // Fetched anew: OnDisable may have destroyed the component or reactivated its object, and
        // then its routines must not be stopped here.
        if (Component* still = h.get(); still && !still->gameObject().activeInHierarchy())
            StopRoutinesOf(*still);
    }
}

// Children go first, so a parent's OnDestroy runs after those of its descendants. Nothing is freed
// or detached here; the tree stays owned by whoever holds its root.
void Engine::DestroyTree(GameObject& obj) {
    for (std::size_t i = 0; i < obj.children_.size(); ++i) DestroyTree(*obj.children_[i]);
    for (auto& c : obj.components_) {
        if (c->destroyed_) continue;
        c->destroyed_ = true;
        // OnDestroy is paired with Awake: a component that never awoke does not get it.
        if (c->awoken_) c->OnDestroy();
        StopRoutinesOf(*c);
        CancelInvokes(*c);
        // The comparison matters for components that never awoke, whose index points to no slot of
        // their own. Nulling instead of erasing keeps every other liveIndex_ and any running loop
        // valid.
        if (c->liveIndex_ < live_.size() && live_[c->liveIndex_] == c.get()) {
            live_[c->liveIndex_] = nullptr;
            ++liveHoles_;
        }
        c->Kill();
    }
    obj.Kill();
}

void Engine::TearDown(GameObject& obj) {
    bool wasActive = obj.activeInHierarchy_;
    // Marked first, so a Destroy of the same object from one of the callbacks below returns at
    // once. All OnDisable calls then run before the first OnDestroy of DestroyTree.
    obj.destroyed_ = true;
    if (wasActive) {
        obj.PropagateActive(false);
        Deactivate(obj);
    }
    DestroyTree(obj);
}

void Engine::Destroy(GameObject* obj) {
    if (!obj || obj->destroyed_) return;
    TearDown(*obj);
    // The graveyard keeps the memory until CollectGarbage, so a component may destroy its own
    // object and still return from its method.
    graveyard_.push_back(DetachObject(*obj));
}

void Engine::Destroy(GameObject* obj, double delay) {
    if (!obj) return;
    if (delay <= 0) {
        Destroy(obj);
        return;
    }
    scheduler_.DestroyAfter(*obj, delay);
}

// Takes one component through the same steps as DestroyTree, then out of its object's list.
void Engine::Destroy(Component* c) {
    if (!c || c->destroyed_) return;
    if (c->enableCalled_) {
        c->enableCalled_ = false;
        c->OnDisable();
    }
    c->destroyed_ = true;
    if (c->awoken_) c->OnDestroy();
    StopRoutinesOf(*c);
    CancelInvokes(*c);
    if (c->liveIndex_ < live_.size() && live_[c->liveIndex_] == c) {
        live_[c->liveIndex_] = nullptr;
        ++liveHoles_;
    }
    c->Kill();
    auto& list = c->object_->components_;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == c) {
            // Ownership moves out before the erase, which would otherwise delete a component whose
            // method may still be on the stack.
            componentGraveyard_.push_back(std::move(*it));
            list.erase(it);
            ++c->object_->componentsVersion_;
            break;
        }
}

// Hands ownership to the caller. A child is held by its parent's children_, a root by its scene's
// roots_, so parent_ decides where to look; scene_ is left as it was.
std::unique_ptr<GameObject> Engine::DetachObject(GameObject& obj) {
    auto take = [&](std::vector<std::unique_ptr<GameObject>>& list) -> std::unique_ptr<GameObject> {
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->get() == &obj) {
                auto owned = std::move(*it);
                list.erase(it);
                return owned;
            }
        return nullptr;
    };
    std::unique_ptr<GameObject> owned;
    if (obj.parent_)
        owned = take(obj.parent_->children_);
    else if (obj.scene_)
        owned = take(obj.scene_->roots_);
    assert(owned && "object is not owned by its parent or scene");
    obj.parent_ = nullptr;
    return owned;
}

void Engine::CollectGarbage() {
    if (!graveyard_.empty()) graveyard_.clear();
    if (!componentGraveyard_.empty()) componentGraveyard_.clear();
    // Compact the live list now and then; indices are rewritten.
    if (liveHoles_ > 64 && liveHoles_ * 4 > live_.size()) {
        liveHoles_ = 0;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < live_.size(); ++i) {
            if (!live_[i]) continue;
            // kept never passes i, so no unread entry is overwritten and creation order survives:
            // A, null, B becomes A, B, and B's index goes from 2 to 1.
            live_[kept] = live_[i];
            livePhases_[kept] = livePhases_[i];
            live_[kept]->liveIndex_ = kept;
            ++kept;
        }
        live_.resize(kept);
        livePhases_.resize(kept);
    }
    scheduler_.Sweep();
}

// ------------------------------------------------------------------ objects

GameObject& Engine::CreateObject(const std::string& name, GameObject* parent, Scene* scene) {
    auto obj = std::make_unique<GameObject>(*this, name);
    // Taken before the move; the object itself stays at the same address when its owner changes.
    GameObject& ref = *obj;
    if (parent) {
        ref.parent_ = parent;
        ref.scene_ = parent->scene_;
        parent->children_.push_back(std::move(obj));
        ref.PropagateActive(parent->activeInHierarchy_);
    } else {
        // Reached only without a parent; a child takes its parent's scene and the scene argument
        // is ignored.
        Scene* s = scene ? scene : activeScene();
        if (!s) s = &CreateScene("Untitled");
        ref.scene_ = s;
        s->roots_.push_back(std::move(obj));
        ref.PropagateActive(true);
    }
    return ref;
}

// Each object keeps its own scene pointer, so the whole subtree is updated. No component is awoken
// here; that is left to the caller.
void Engine::PlaceInScene(std::unique_ptr<GameObject> obj, Scene& scene) {
    std::vector<GameObject*> objs;
    CollectTree(*obj, objs);
    for (GameObject* o : objs) o->scene_ = &scene;
    obj->PropagateActive(true);
    scene.roots_.push_back(std::move(obj));
}

GameObject* Engine::InstantiateJson(const nlohmann::json& node, const std::string& file,
                                    Scene& scene, GameObject* parent, Vec2 position,
                                    float rotation) {
    try {
        SceneBuilder builder(*this, &scene, file);
        auto obj = builder.BuildObject(node, "", parent);
        // Building and resolving finish before the tree is attached, so if either throws
        // LoadError, obj still owns the copy and frees it.
        builder.Resolve();
        GameObject* raw = obj.get();
        raw->name += "(Clone)";
        if (parent) {
            std::vector<GameObject*> objs;
            CollectTree(*raw, objs);
            for (GameObject* o : objs) o->scene_ = parent->scene_;
            parent->children_.push_back(std::move(obj));
            raw->PropagateActive(parent->activeInHierarchy_);
        } else {
            PlaceInScene(std::move(obj), scene);
        }
        // Placed after attaching, since the position is a world one and depends on the parent, and
        // before ActivateBatch, so Awake already sees the final place.
        raw->SetPosition(position);
        raw->SetRotation(rotation);
        if (raw->activeInHierarchy_) ActivateBatch({raw});
        return raw;
    } catch (const LoadError& e) {
        Log::Write(std::string("Instantiate failed: ") + e.what());
        return nullptr;
    }
}

GameObject* Engine::Instantiate(const GameObject& original, Vec2 position, float rotation,
                                GameObject* parent) {
    if (!original.source) {
        Log::Write("Instantiate failed: \"" + original.name + "\" was not built from data");
        return nullptr;
    }
    // The copy is built from the original's data, not its present state; only the active flag is
    // carried over from the live object.
    nlohmann::json node = *original.source;
    node["active"] = original.activeSelf();
    Scene* scene = parent ? parent->scene_ : (original.scene_ ? original.scene_ : activeScene());
    if (!scene) scene = &CreateScene("Untitled");
    return InstantiateJson(node, original.sourceFile, *scene, parent, position, rotation);
}

GameObject* Engine::Instantiate(const PrefabRef& prefab, Vec2 position, float rotation,
                                GameObject* parent) {
    // A node with a single field, built by the same path as a template: the name "Coin" gives
    // {"prefab": "Coin"} and the file name "Coin.json".
    nlohmann::json node = {{"prefab", prefab.name}};
    Scene* scene = parent ? parent->scene_ : activeScene();
    if (!scene) scene = &CreateScene("Untitled");
    return InstantiateJson(node, prefab.name + ".json", *scene, parent, position, rotation);
}

// The objects are listed before the first call, so fn may create or destroy some: new ones are not
// visited, and ones destroyed meanwhile are skipped.
void Engine::ForEachInScene(const Scene& s, const std::function<void(GameObject&)>& fn) const {
    std::vector<GameObject*> objs;
    for (auto& r : s.roots_)
        if (r->Alive()) CollectTree(*r, objs);
    for (GameObject* o : objs)
        if (o->Alive()) fn(*o);
}

// The scene list itself is walked directly, so fn must not add or remove scenes. Inactive objects
// are visited too.
void Engine::ForEachObject(const std::function<void(GameObject&)>& fn) const {
    for (auto& s : scenes()) ForEachInScene(*s, fn);
}

GameObject* Engine::Find(std::string_view path) const {
    for (auto& s : scenes())
        if (GameObject* g = s->Find(path)) return g;
    return nullptr;
}

GameObject* Engine::FindWithTag(const std::string& tag) const {
    GameObject* found = nullptr;
    ForEachObject([&](GameObject& o) {
        // The walk cannot stop early, so the check on found keeps the first match, in scene order
        // and then tree order.
        if (!found && o.activeInHierarchy() && o.tag == tag) found = &o;
    });
    return found;
}

std::vector<GameObject*> Engine::FindAllWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    ForEachObject([&](GameObject& o) {
        if (o.activeInHierarchy() && o.tag == tag) out.push_back(&o);
    });
    return out;
}

}  // namespace wk
