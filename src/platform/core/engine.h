#pragma once
// The engine: one per thread. It owns the clocks, the objects' life cycle, the input queue and the
// subsystems, with its scene loader (scene_loader.h) and its scheduler of routines and delayed
// calls (scheduler.h), and runs the frame in a fixed order:
//   1. platform events, pointer dispatch (interface first, then level taps)
//   2. fixed steps of 0.02 s game time: fixed-step calls → physics step → contact events →
//      routines waiting for the physics step
//   3. per-frame calls
//   4. background operations finishing, routines and delayed calls whose wait has ended
//   5. animation controllers and tweens
//   6. audio sweep; draw
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/async_op.h"
#include "platform/core/clock.h"
#include "platform/core/input.h"
#include "platform/core/layers.h"
#include "platform/core/load_error.h"
#include "platform/core/object.h"
#include "platform/core/prefab.h"
#include "platform/core/routine.h"
#include "platform/core/scene.h"
#include "platform/core/scene_loader.h"
#include "platform/core/scheduler.h"
#include "platform/core/screen.h"
#include "platform/core/subsystem.h"
#include "platform/core/time.h"

namespace wk {

class Prefs;

class Engine {
  public:
    explicit Engine(std::unique_ptr<ClockSource> clock = nullptr);  // null: a virtual clock
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine of the calling thread (asserts there is one); the newest when engines nest.
    static Engine& Current();
    static Engine* CurrentOrNull();

    // --- time
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    ClockSource& clock() { return *clock_; }
    VirtualClock* virtualClock();  // null for the system clock
    DateTime WallNow() const { return clock_->WallNow(); }
    // Frame length used by Frame() on a virtual clock.
    double virtualFrameDelta = 1.0 / 60.0;

    // --- the loop
    // One frame. On the system clock the delta is measured; on a virtual clock it advances the
    // clock by virtualFrameDelta.
    void Frame();
    // One frame of the given real delta (advances a virtual clock by it).
    void Frame(double realDelta);
    // Frames of virtualFrameDelta until `seconds` of real (virtual) time have passed or `until`
    // says stop. Returns the frames run.
    int RunFor(double seconds, const std::function<bool()>& until = nullptr);
    void Quit() { quit_ = true; }
    bool quitRequested() const { return quit_; }
    void SetAppPaused(bool paused);
    bool appPaused() const { return appPaused_; }

    Input& input() { return input_; }
    ScreenHooks& screen() { return screen_; }

    // --- scenes (the loader does the work; these forward to it)
    SceneLoader& sceneLoader() { return loader_; }
    // The asset subfolders new engines look for scenes in (the game's, set at start-up).
    static void SetDefaultSceneFolders(std::vector<std::string> subfolders) {
        SceneLoader::SetDefaultFolders(std::move(subfolders));
    }
    // Scene files are looked up as <dir>/<name>.json in the scene folders, in order.
    void AddSceneDir(const std::filesystem::path& dir) { loader_.AddSceneDir(dir); }
    std::filesystem::path FindSceneFile(const std::string& name) const {
        return loader_.FindSceneFile(name);
    }
    const std::vector<std::filesystem::path>& sceneDirs() const { return loader_.sceneDirs(); }
    // Loads at once. Throws LoadError; on error nothing of the scene remains.
    Scene& LoadScene(const std::string& name, LoadMode mode = LoadMode::Single) {
        return loader_.Load(name, mode);
    }
    Scene& LoadSceneFromJson(const std::string& name, const nlohmann::json& data,
                             const std::string& file, LoadMode mode = LoadMode::Additive) {
        return loader_.LoadFromJson(name, data, file, mode);
    }
    // Loads in the background; completes on a later frame. Errors are logged and kept in the op.
    std::shared_ptr<SceneOp> LoadSceneAsync(const std::string& name,
                                            LoadMode mode = LoadMode::Additive) {
        return loader_.LoadAsync(name, mode);
    }
    std::shared_ptr<SceneOp> UnloadSceneAsync(const std::string& name) {
        return loader_.UnloadAsync(name);
    }
    void UnloadScene(Scene& scene) { loader_.Unload(scene); }
    Scene* FindScene(const std::string& name) const { return loader_.Find(name); }
    Scene& CreateScene(const std::string& name) { return loader_.Create(name); }
    const std::vector<std::unique_ptr<Scene>>& scenes() const { return loader_.scenes(); }
    Scene* activeScene() const { return loader_.activeScene(); }
    void SetActiveScene(Scene& s) { loader_.SetActiveScene(s); }
    // Moves a root object into the scene that survives loads.
    void DontDestroyOnLoad(GameObject& obj) { loader_.DontDestroyOnLoad(obj); }

    // --- objects
    // A new active object at the root of `scene` (the active scene when null) or under `parent`.
    GameObject& CreateObject(const std::string& name, GameObject* parent = nullptr,
                             Scene* scene = nullptr);
    // A copy of a template object or a prefab, placed at a world position.
    GameObject* Instantiate(const GameObject& original, Vec2 position, float rotation = 0,
                            GameObject* parent = nullptr);
    GameObject* Instantiate(const PrefabRef& prefab, Vec2 position, float rotation = 0,
                            GameObject* parent = nullptr);
    void Destroy(GameObject* obj);                // now
    void Destroy(GameObject* obj, double delay);  // after `delay` seconds of game time
    void Destroy(Component* c);
    GameObject* Find(std::string_view path) const;  // "Root/Child" in any loaded scene
    GameObject* FindWithTag(const std::string& tag) const;
    std::vector<GameObject*> FindAllWithTag(const std::string& tag) const;
    template <class T>
    T* FindObjectOfType() const {
        T* found = nullptr;
        ForEachObject([&](GameObject& o) {
            if (!found && o.activeInHierarchy()) found = o.GetComponent<T>();
        });
        return found;
    }
    void ForEachObject(const std::function<void(GameObject&)>& fn) const;

    // --- subsystems
    template <class T>
    T& Service() {
        auto it = services_.find(typeid(T));
        if (it != services_.end()) return static_cast<T&>(*it->second);
        auto owned = std::make_unique<T>(*this);
        T& ref = *owned;
        AddSubsystem(typeid(T), std::move(owned));
        return ref;
    }
    template <class T>
    T* FindService() const {
        auto it = services_.find(typeid(T));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    void AddSubsystem(std::type_index type, std::unique_ptr<Subsystem> s);

    // This engine's preference store: memory only until a file is opened in it.
    Prefs& prefs();

    // --- routines and delayed calls (used through Component; the scheduler does the work)
    Scheduler& scheduler() { return scheduler_; }
    RoutineId StartRoutine(Component& owner, Routine routine) {
        return scheduler_.StartRoutine(owner, std::move(routine));
    }
    void StopRoutine(RoutineId id) { scheduler_.StopRoutine(id); }
    void StopRoutinesOf(const Component& owner) { scheduler_.StopRoutinesOf(owner); }
    void Invoke(Component& owner, std::function<void()> fn, double delay) {
        scheduler_.Invoke(owner, std::move(fn), delay);
    }
    void CancelInvokes(const Component& owner) { scheduler_.CancelInvokes(owner); }
    std::size_t routineCount() const { return scheduler_.routineCount(); }

    // Component life cycle hooks used by GameObject.
    void OnComponentAdded(Component& c);
    void OnActiveChanged(GameObject& root);
    void OnComponentEnabledChanged(Component& c);

  private:
    friend class GameObject;
    friend class SceneLoader;

    void RunPendingStarts();
    void CollectGarbage();
    // Creation/enable of every component of the batch, in set-up order.
    void ActivateBatch(const std::vector<GameObject*>& roots);
    void Deactivate(GameObject& obj);
    void DestroyTree(GameObject& obj);
    void TearDown(GameObject& obj);  // Destroy without taking it out of its parent or scene
    void PlaceInScene(std::unique_ptr<GameObject> obj, Scene& scene);
    std::unique_ptr<GameObject> DetachObject(GameObject& obj);
    GameObject* InstantiateJson(const nlohmann::json& node, const std::string& file, Scene& scene,
                                GameObject* parent, Vec2 position, float rotation);
    void ForEachInScene(const Scene& s, const std::function<void(GameObject&)>& fn) const;

    std::unique_ptr<ClockSource> clock_;
    VirtualClock* virtualClock_;  // clock_ when it is a virtual one: asked every frame
    double lastClock_ = 0;
    Time time_;
    Input input_;
    ScreenHooks screen_;
    bool quit_ = false;
    bool appPaused_ = false;

    std::vector<Component*> live_;  // awoken components in creation order; null when gone
    // Beside each of live_: which of the per-step and per-frame calls it has (Phase bits).
    std::vector<std::uint8_t> livePhases_;
    std::size_t liveHoles_ = 0;  // null entries in live_
    std::vector<Handle<Component>> startQueue_;
    std::vector<std::unique_ptr<GameObject>> graveyard_;
    std::vector<std::unique_ptr<Component>> componentGraveyard_;

    std::unordered_map<std::type_index, std::unique_ptr<Subsystem>> services_;
    std::vector<Subsystem*> ordered_;
    std::unique_ptr<Prefs> prefs_;
    Engine* previous_;
    // Last: they reach back into the engine, which is whole by the time they are made.
    Scheduler scheduler_{*this};
    SceneLoader loader_{*this};
};

}  // namespace wk
