#include "platform/core/engine.h"

#include <algorithm>
#include <cassert>

#include "platform/core/asset_folder.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"
#include "platform/core/scene_builder.h"
#include "platform/prefs/prefs.h"

namespace wk {
namespace {
thread_local Engine* t_current = nullptr;

const std::vector<std::string>& LayerNames() {
    static const std::vector<std::string> names = {
        "Default", "TransparentFX", "Ignore Raycast", "Level", "Water", "UI", "Background", "FX"};
    return names;
}

void CollectTree(GameObject& o, std::vector<GameObject*>& out) {
    out.push_back(&o);
    for (auto& c : o.children()) CollectTree(*c, out);
}
}  // namespace

int LayerFromName(const std::string& name) {
    const auto& n = LayerNames();
    auto it = std::find(n.begin(), n.end(), name);
    return it == n.end() ? -1 : static_cast<int>(it - n.begin());
}

const std::string& LayerName(int layer) {
    static const std::string kNone;
    const auto& n = LayerNames();
    return layer >= 0 && layer < static_cast<int>(n.size()) ? n[layer] : kNone;
}

Engine::Engine(std::unique_ptr<ClockSource> clock)
    : clock_(clock ? std::move(clock) : std::make_unique<VirtualClock>()), previous_(t_current) {
    // One engine runs per thread; a tool may make a short-lived one while another waits (a level
    // run inside a test), so engines nest and must end in reverse order.
    t_current = this;
    lastClock_ = clock_->Now();
    sceneDirs_ = {paths::Assets() / "scenes", paths::Assets() / "levels"};
}

Engine::~Engine() {
    // Objects first (their components may still talk to subsystems), then the subsystems.
    while (!scenes_.empty()) UnloadScene(*scenes_.back());
    graveyard_.clear();
    componentGraveyard_.clear();
    for (auto& r : routines_)
        if (r.h) r.h.destroy();
    routines_.clear();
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

Prefs& Engine::prefs() {
    if (!prefs_) prefs_ = std::make_unique<Prefs>();
    return *prefs_;
}

VirtualClock* Engine::virtualClock() {
    return dynamic_cast<VirtualClock*>(clock_.get());
}

void Engine::AddSubsystem(std::type_index type, std::unique_ptr<Subsystem> s) {
    Subsystem* raw = s.get();
    services_[type] = std::move(s);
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
    lastClock_ = now;
    Frame(delta);
}

void Engine::Frame(double realDelta) {
    assert(t_current == this && "an engine runs on the thread that made it");
    if (VirtualClock* v = virtualClock()) {
        v->Advance(realDelta);
        lastClock_ = v->Now();
    }
    double delta = std::clamp(realDelta, 0.0, Time::kMaxDelta);
    time_.frameCount++;
    time_.unscaledDeltaTime = delta;
    time_.realtime += delta;
    double scale = std::max(0.0, time_.timeScale);
    double gameDelta = delta * scale;
    time_.deltaTime = gameDelta;
    time_.time += gameDelta;

    // 1. platform events and pointer dispatch
    for (std::size_t i = 0; i < ordered_.size(); ++i) ordered_[i]->PollEvents(*this);
    input_.Dispatch();

    // 2. fixed steps
    RunPendingStarts();
    int steps = FixedStepsFor(delta, scale, time_.fixedAccumulator);
    for (int s = 0; s < steps; ++s) {
        time_.inFixedStep = true;
        time_.deltaTime = Time::kFixedStep;
        std::size_t n = live_.size();
        for (std::size_t i = 0; i < n; ++i) {
            Component* c = live_[i];
            if (c && c->started_ && c->isActiveAndEnabled()) c->FixedUpdate();
        }
        for (std::size_t i = 0; i < ordered_.size(); ++i)
            ordered_[i]->PhysicsStep(*this, Time::kFixedStep);
        time_.fixedStepCount++;
        ResumeRoutines(true);
        time_.inFixedStep = false;
        time_.deltaTime = gameDelta;
    }

    // 3. per-frame calls
    RunPendingStarts();
    {
        std::size_t n = live_.size();
        for (std::size_t i = 0; i < n; ++i) {
            Component* c = live_[i];
            if (c && c->started_ && c->isActiveAndEnabled()) c->Update();
        }
    }

    // 4. background operations, delayed calls, routines
    FinishBackgroundOps();
    RunDelayedCalls();
    ResumeRoutines(false);

    // 5. animation and tweens; 6. audio and drawing
    for (std::size_t i = 0; i < ordered_.size(); ++i) ordered_[i]->Animate(*this, gameDelta, delta);
    for (std::size_t i = 0; i < ordered_.size(); ++i) ordered_[i]->AudioSweep(*this);
    for (std::size_t i = 0; i < ordered_.size(); ++i) ordered_[i]->Draw(*this, time_.StepAlpha());

    CollectGarbage();
}

int Engine::RunFor(double seconds, const std::function<bool()>& until) {
    int frames = 0;
    double end = time_.realtime + seconds - 1e-9;
    while (time_.realtime < end && !quit_) {
        Frame(virtualClock() ? virtualFrameDelta : std::max(0.0, clock_->Now() - lastClock_));
        ++frames;
        if (until && until()) break;
    }
    return frames;
}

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
        queue.swap(startQueue_);
        for (auto& h : queue) {
            Component* c = h.get();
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
    std::stable_sort(batch.begin(), batch.end(), [](Component* a, Component* b) {
        int oa = a->type_ ? a->type_->order : 0, ob = b->type_ ? b->type_->order : 0;
        return oa < ob;
    });
    std::vector<Handle<Component>> handles(batch.begin(), batch.end());
    for (auto& h : handles) {
        Component* c = h.get();
        if (!c || !c->gameObject().activeInHierarchy()) continue;
        OnComponentAdded(*c);
    }
}

void Engine::OnComponentAdded(Component& c) {
    Handle<Component> h(&c);
    if (!c.awoken_) {
        c.awoken_ = true;
        c.liveIndex_ = live_.size();
        live_.push_back(&c);
        c.Awake();
        if (!h || !c.gameObject().activeInHierarchy()) return;
    }
    if (c.enabled_ && !c.enableCalled_) {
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
        if (c->enableCalled_ && !c->gameObject().activeInHierarchy()) {
            c->enableCalled_ = false;
            c->OnDisable();
        }
        if (Component* still = h.get(); still && !still->gameObject().activeInHierarchy())
            StopRoutinesOf(*still);
    }
}

void Engine::DestroyTree(GameObject& obj) {
    for (std::size_t i = 0; i < obj.children_.size(); ++i) DestroyTree(*obj.children_[i]);
    for (auto& c : obj.components_) {
        if (c->destroyed_) continue;
        c->destroyed_ = true;
        if (c->awoken_) c->OnDestroy();
        StopRoutinesOf(*c);
        CancelInvokes(*c);
        if (c->liveIndex_ < live_.size() && live_[c->liveIndex_] == c.get())
            live_[c->liveIndex_] = nullptr;
        c->Kill();
    }
    obj.Kill();
}

void Engine::TearDown(GameObject& obj) {
    bool wasActive = obj.activeInHierarchy_;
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
    graveyard_.push_back(DetachObject(*obj));
}

void Engine::Destroy(GameObject* obj, double delay) {
    if (!obj) return;
    if (delay <= 0) {
        Destroy(obj);
        return;
    }
    delayedDestroy_.push_back({Handle<GameObject>(obj), time_.time + delay});
}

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
    if (c->liveIndex_ < live_.size() && live_[c->liveIndex_] == c) live_[c->liveIndex_] = nullptr;
    c->Kill();
    auto& list = c->object_->components_;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == c) {
            componentGraveyard_.push_back(std::move(*it));
            list.erase(it);
            break;
        }
}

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
    std::size_t holes = static_cast<std::size_t>(std::count(live_.begin(), live_.end(), nullptr));
    if (holes > 64 && holes * 4 > live_.size()) {
        std::erase(live_, nullptr);
        for (std::size_t i = 0; i < live_.size(); ++i) live_[i]->liveIndex_ = i;
    }
    std::erase_if(routines_, [](const RoutineSlot& s) { return s.dead && !s.h; });
}

// ------------------------------------------------------------------ objects

GameObject& Engine::CreateObject(const std::string& name, GameObject* parent, Scene* scene) {
    auto obj = std::make_unique<GameObject>(*this, name);
    GameObject& ref = *obj;
    if (parent) {
        ref.parent_ = parent;
        ref.scene_ = parent->scene_;
        parent->children_.push_back(std::move(obj));
        ref.PropagateActive(parent->activeInHierarchy_);
    } else {
        Scene* s = scene ? scene : activeScene_;
        if (!s) s = &CreateScene("Untitled");
        ref.scene_ = s;
        s->roots_.push_back(std::move(obj));
        ref.PropagateActive(true);
    }
    return ref;
}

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
    nlohmann::json node = *original.source;
    node["active"] = original.activeSelf();
    Scene* scene = parent ? parent->scene_ : (original.scene_ ? original.scene_ : activeScene_);
    if (!scene) scene = &CreateScene("Untitled");
    return InstantiateJson(node, original.sourceFile, *scene, parent, position, rotation);
}

GameObject* Engine::Instantiate(const PrefabRef& prefab, Vec2 position, float rotation,
                                GameObject* parent) {
    nlohmann::json node = {{"prefab", prefab.name}};
    Scene* scene = parent ? parent->scene_ : activeScene_;
    if (!scene) scene = &CreateScene("Untitled");
    return InstantiateJson(node, prefab.name + ".json", *scene, parent, position, rotation);
}

void Engine::ForEachInScene(const Scene& s, const std::function<void(GameObject&)>& fn) const {
    std::vector<GameObject*> objs;
    for (auto& r : s.roots_)
        if (r->Alive()) CollectTree(*r, objs);
    for (GameObject* o : objs)
        if (o->Alive()) fn(*o);
}

void Engine::ForEachObject(const std::function<void(GameObject&)>& fn) const {
    for (auto& s : scenes_) ForEachInScene(*s, fn);
}

GameObject* Engine::Find(std::string_view path) const {
    for (auto& s : scenes_)
        if (GameObject* g = s->Find(path)) return g;
    return nullptr;
}

GameObject* Engine::FindWithTag(const std::string& tag) const {
    GameObject* found = nullptr;
    ForEachObject([&](GameObject& o) {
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

// ------------------------------------------------------------------ scenes

void Engine::AddSceneDir(const std::filesystem::path& dir) {
    sceneDirs_.insert(sceneDirs_.begin(), dir);
}

std::filesystem::path Engine::FindSceneFile(const std::string& name) const {
    if (!IsPlainAssetName(name)) return {};
    for (auto& d : sceneDirs_) {
        auto p = d / (name + ".json");
        std::error_code ec;  // a path too long for the system is simply not there
        if (std::filesystem::is_regular_file(p, ec)) return p;
    }
    return {};
}

Scene& Engine::CreateScene(const std::string& name) {
    scenes_.push_back(std::make_unique<Scene>(name, nextSceneId_++));
    Scene& s = *scenes_.back();
    s.loaded = true;
    if (!activeScene_) activeScene_ = &s;
    return s;
}

Scene* Engine::FindScene(const std::string& name) const {
    for (auto& s : scenes_)
        if (s->name == name) return s.get();
    return nullptr;
}

Scene& Engine::LoadScene(const std::string& name, LoadMode mode) {
    auto file = FindSceneFile(name);
    if (file.empty()) throw LoadError(name + ".json", "", "no scene named \"" + name + "\"");
    return LoadSceneFromJson(name, ReadJsonFile(file), file.filename().string(), mode);
}

Scene& Engine::LoadSceneFromJson(const std::string& name, const nlohmann::json& data,
                                 const std::string& file, LoadMode mode) {
    // Build everything first: a load error leaves the engine as it was.
    CheckJsonDepth(data, file);
    auto scene = std::make_unique<Scene>(name, nextSceneId_++);
    SceneBuilder builder(*this, scene.get(), file);
    auto roots = builder.BuildScene(data);
    for (auto& r : roots) scene->roots_.push_back(std::move(r));
    builder.Resolve();

    if (mode == LoadMode::Single) {
        std::vector<Scene*> old;
        for (auto& s : scenes_)
            if (!s->persistent) old.push_back(s.get());
        for (Scene* s : old) UnloadScene(*s);
    }
    Scene& s = *scene;
    s.loaded = true;
    scenes_.push_back(std::move(scene));
    if (mode == LoadMode::Single || !activeScene_) activeScene_ = &s;

    std::vector<GameObject*> placed;
    for (auto& r : s.roots_) {
        std::vector<GameObject*> objs;
        CollectTree(*r, objs);
        for (GameObject* o : objs) o->scene_ = &s;
        r->PropagateActive(true);
        placed.push_back(r.get());
    }
    ActivateBatch(placed);
    // Objects marked to survive loads move to the persistent scene.
    for (GameObject* r : placed)
        if (r->Alive() && r->surviveLoads && r->scene_ == &s) DontDestroyOnLoad(*r);
    return s;
}

void Engine::UnloadScene(Scene& scene) {
    // Every root is torn down where it stands and the whole list goes to the graveyard at once:
    // taking the roots out one by one is a search and a shift each, quadratic in the scene.
    // Objects made while unloading belong to no one else: they go too.
    for (bool more = true; more;) {
        more = false;
        std::vector<Handle<GameObject>> roots;
        for (auto& r : scene.roots_)
            if (!r->destroyed_) roots.emplace_back(r.get());
        for (auto& h : roots)
            if (GameObject* r = h.get(); r && !r->destroyed_) {
                TearDown(*r);
                more = true;
            }
    }
    for (auto& r : scene.roots_) graveyard_.push_back(std::move(r));
    scene.roots_.clear();
    for (auto it = scenes_.begin(); it != scenes_.end(); ++it)
        if (it->get() == &scene) {
            scenes_.erase(it);
            break;
        }
    if (activeScene_ == &scene) {
        activeScene_ = nullptr;
        for (auto& s : scenes_)
            if (!s->persistent) activeScene_ = s.get();
    }
}

void Engine::DontDestroyOnLoad(GameObject& obj) {
    if (obj.parent_) return;  // only roots move
    Scene* persistent = nullptr;
    for (auto& s : scenes_)
        if (s->persistent) persistent = s.get();
    if (!persistent) {
        scenes_.push_back(std::make_unique<Scene>("DontDestroyOnLoad", nextSceneId_++));
        persistent = scenes_.back().get();
        persistent->persistent = true;
        persistent->loaded = true;
    }
    if (obj.scene_ == persistent) return;
    obj.surviveLoads = true;
    auto owned = DetachObject(obj);
    std::vector<GameObject*> objs;
    CollectTree(*owned, objs);
    for (GameObject* o : objs) o->scene_ = persistent;
    persistent->roots_.push_back(std::move(owned));
}

std::shared_ptr<SceneOp> Engine::LoadSceneAsync(const std::string& name, LoadMode mode) {
    auto op = std::make_shared<SceneOp>();
    op->sceneName = name;
    auto file = FindSceneFile(name);
    PendingLoad p;
    p.op = op;
    p.mode = mode;
    p.frame = time_.frameCount;
    p.file = file.empty() ? name + ".json" : file.filename().string();
    if (file.empty()) {
        std::promise<nlohmann::json> failed;
        failed.set_exception(std::make_exception_ptr(
            LoadError(name + ".json", "", "no scene named \"" + name + "\"")));
        p.data = failed.get_future();
    } else {
        // Reading and parsing happen off the main loop; building happens on it.
        p.data = std::async(std::launch::async, [file] { return ReadJsonFile(file); });
    }
    pendingLoads_.push_back(std::move(p));
    return op;
}

std::shared_ptr<SceneOp> Engine::UnloadSceneAsync(const std::string& name) {
    auto op = std::make_shared<SceneOp>();
    op->sceneName = name;
    pendingUnloads_.push_back({op, time_.frameCount});
    return op;
}

void Engine::FinishBackgroundOps() {
    for (std::size_t i = 0; i < pendingLoads_.size();) {
        PendingLoad& p = pendingLoads_[i];
        // On a virtual clock the load always completes on the next frame, so runs repeat.
        bool ready =
            virtualClock() || p.data.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        if (p.frame >= time_.frameCount || !ready) {
            ++i;
            continue;
        }
        PendingLoad done = std::move(p);
        pendingLoads_.erase(pendingLoads_.begin() + static_cast<std::ptrdiff_t>(i));
        try {
            done.op->scene =
                &LoadSceneFromJson(done.op->sceneName, done.data.get(), done.file, done.mode);
        } catch (const LoadError& e) {
            done.op->error = e.what();
            Log::Write(std::string("Scene load failed: ") + e.what());
        }
        done.op->done = true;
    }
    for (std::size_t i = 0; i < pendingUnloads_.size();) {
        if (pendingUnloads_[i].frame >= time_.frameCount) {
            ++i;
            continue;
        }
        auto op = pendingUnloads_[i].op;
        pendingUnloads_.erase(pendingUnloads_.begin() + static_cast<std::ptrdiff_t>(i));
        if (Scene* s = FindScene(op->sceneName))
            UnloadScene(*s);
        else
            op->error = "no loaded scene named \"" + op->sceneName + "\"";
        op->done = true;
    }
    for (std::size_t i = 0; i < delayedDestroy_.size();) {
        if (time_.time + 1e-9 >= delayedDestroy_[i].due) {
            Handle<GameObject> h = delayedDestroy_[i].object;
            delayedDestroy_.erase(delayedDestroy_.begin() + static_cast<std::ptrdiff_t>(i));
            Destroy(h.get());
        } else {
            ++i;
        }
    }
}

// ------------------------------------------------------------------ routines

RoutineId Engine::StartRoutine(Component& owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return 0;
    if (!owner.isActiveAndEnabled() && !owner.gameObject().activeInHierarchy()) {
        h.destroy();  // routines need an active owner
        return 0;
    }
    RoutineId id = nextRoutine_++;
    routines_.push_back({id, Handle<Component>(&owner), h, false});
    RoutineSlot& slot = routines_.back();
    RoutineId outer = running_;
    running_ = id;
    h.resume();
    running_ = outer;
    if (h.done() || slot.dead) {
        h.destroy();
        slot.h = nullptr;
        slot.dead = true;
    }
    return id;
}

void Engine::StopRoutine(RoutineId id) {
    for (auto& s : routines_)
        if (s.id == id && !s.dead) {
            s.dead = true;
            // A routine stopping itself is destroyed once it returns control.
            if (s.id != running_ && s.h) {
                s.h.destroy();
                s.h = nullptr;
            }
        }
}

void Engine::StopRoutinesOf(const Component& owner) {
    for (auto& s : routines_)
        if (!s.dead && s.owner.get() == &owner) StopRoutine(s.id);
    // Owners already gone compare as null: sweep those too.
    for (auto& s : routines_)
        if (!s.dead && !s.owner) StopRoutine(s.id);
}

std::size_t Engine::routineCount() const {
    return static_cast<std::size_t>(
        std::count_if(routines_.begin(), routines_.end(), [](auto& s) { return !s.dead; }));
}

void Engine::ResumeRoutines(bool fixedStepPhase) {
    std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        RoutineSlot& s = routines_[i];
        if (s.dead || !s.h) continue;
        const WaitState& w = s.h.promise().wait;
        if (fixedStepPhase != (w.kind == WaitKind::FixedStep)) continue;
        Component* owner = s.owner.get();
        if (!owner || !owner->gameObject().activeInHierarchy()) {
            StopRoutine(s.id);
            continue;
        }
        bool ready = false;
        switch (w.kind) {
            case WaitKind::GameSeconds:
                ready = time_.frameCount > w.frame && time_.time + 1e-9 >= w.until;
                break;
            case WaitKind::RealSeconds:
                ready = time_.frameCount > w.frame && time_.realtime + 1e-9 >= w.until;
                break;
            case WaitKind::NextFrame:
                ready = time_.frameCount > w.frame;
                break;
            case WaitKind::FixedStep:
                ready = time_.fixedStepCount > w.step;
                break;
            case WaitKind::Operation:
                ready = time_.frameCount > w.frame && (!w.op || w.op->Done());
                break;
            case WaitKind::Until:
                ready = !w.predicate || w.predicate();
                break;
            case WaitKind::None:
                ready = true;
                break;
        }
        if (!ready) continue;
        RoutineId outer = running_;
        running_ = s.id;
        Routine::Handle h = s.h;
        h.resume();
        running_ = outer;
        RoutineSlot& after = routines_[i];  // deque: references survive push_back
        if (h.done() || after.dead) {
            h.destroy();
            after.h = nullptr;
            after.dead = true;
        }
    }
}

void Engine::Invoke(Component& owner, std::function<void()> fn, double delay) {
    delayed_.push_back(
        {Handle<Component>(&owner), time_.time + std::max(0.0, delay), std::move(fn)});
}

void Engine::CancelInvokes(const Component& owner) {
    for (auto& d : delayed_)
        if (d.owner.get() == &owner) d.fn = nullptr;
}

void Engine::RunDelayedCalls() {
    std::size_t n = delayed_.size();
    std::vector<DelayedCall> due;
    std::vector<DelayedCall> keep;
    for (std::size_t i = 0; i < n; ++i) {
        auto& d = delayed_[i];
        if (!d.fn || !d.owner) continue;  // cancelled, or the owner went away
        if (time_.time + 1e-9 >= d.due)
            due.push_back(std::move(d));
        else
            keep.push_back(std::move(d));
    }
    // Calls added while running the due ones stay queued.
    for (std::size_t i = n; i < delayed_.size(); ++i) keep.push_back(std::move(delayed_[i]));
    delayed_ = std::move(keep);
    for (auto& d : due)
        if (d.owner) d.fn();
}

}  // namespace wk
