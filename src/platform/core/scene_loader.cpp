/*
 * Finds scene files, turns their JSON into live scenes and takes scenes down again. Load and the
 * background path both end in LoadFromJson, which builds and resolves the objects apart from the
 * engine, unloads the old scenes in Single mode, then places and activates the new ones.
 * Background requests only queue an operation stamped with its frame; FinishBackgroundOps carries
 * them out on a later frame. Unload hands the torn-down roots to the engine's graveyard, so the
 * objects can outlast their Scene.
 */
#include "platform/core/scene_loader.h"

#include "platform/core/asset_folder.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/scene_builder.h"

namespace wk {
namespace {

std::vector<std::string>& DefaultFolders() {
    static std::vector<std::string> folders = {"scenes"};
    return folders;
}

void CollectTree(GameObject& o, std::vector<GameObject*>& out) {
    out.push_back(&o);
    for (auto& c : o.children()) CollectTree(*c, out);
}

}  // namespace

// Only loaders constructed afterwards see the change, because the constructor copies these folders
// into its own dirs_.
void SceneLoader::SetDefaultFolders(std::vector<std::string> subfolders) {
    DefaultFolders() = std::move(subfolders);
}

SceneLoader::SceneLoader(Engine& engine) : engine_(engine) {
    for (const auto& f : DefaultFolders()) dirs_.push_back(paths::Assets() / f);
}

void SceneLoader::AddSceneDir(const std::filesystem::path& dir) {
    dirs_.insert(dirs_.begin(), dir);
}

std::filesystem::path SceneLoader::FindSceneFile(const std::string& name) const {
    if (!IsPlainAssetName(name)) return {};
    for (auto& d : dirs_) {
        auto p = d / (name + ".json");
        std::error_code ec;  // a path too long for the system is simply not there
        if (std::filesystem::is_regular_file(p, ec)) return p;
    }
    return {};
}

Scene& SceneLoader::Create(const std::string& name) {
    scenes_.push_back(std::make_unique<Scene>(name, nextSceneId_++));
    Scene& s = *scenes_.back();
    s.loaded = true;
    if (!active_) active_ = &s;
    return s;
}

// Names need not be unique: of two scenes with the same name, the one added first is returned.
Scene* SceneLoader::Find(const std::string& name) const {
    for (auto& s : scenes_)
        if (s->name == name) return s.get();
    return nullptr;
}

Scene& SceneLoader::Load(const std::string& name, LoadMode mode) {
    auto file = FindSceneFile(name);
    if (file.empty()) throw LoadError(name + ".json", "", "no scene named \"" + name + "\"");
    return LoadFromJson(name, ReadJsonFile(file), file.filename().string(), mode);
}

Scene& SceneLoader::LoadFromJson(const std::string& name, const nlohmann::json& data,
                                 const std::string& file, LoadMode mode) {
    // Build everything first: a load error leaves the engine as it was.
    CheckJsonDepth(data, file);
    auto scene = std::make_unique<Scene>(name, nextSceneId_++);
    SceneBuilder builder(engine_, scene.get(), file);
    auto roots = builder.BuildScene(data);
    // The move changes only the owner, not the address of each object, so raw pointers taken by
    // the builder are still good when Resolve runs.
    for (auto& r : roots) scene->roots_.push_back(std::move(r));
    builder.Resolve();

    if (mode == LoadMode::Single) {
        // Collected first, because Unload erases from scenes_ and would break a loop over it. The
        // new scene is not in the list yet, so it cannot be unloaded with the old ones.
        std::vector<Scene*> old;
        for (auto& s : scenes_)
            if (!s->persistent) old.push_back(s.get());
        for (Scene* s : old) Unload(*s);
    }
    Scene& s = *scene;
    s.loaded = true;
    scenes_.push_back(std::move(scene));
    if (mode == LoadMode::Single || !active_) active_ = &s;

    // The last loop walks this list and not s.roots_, because DontDestroyOnLoad takes roots out of
    // s.roots_ as it goes.
    std::vector<GameObject*> placed;
    for (auto& r : s.roots_) {
        std::vector<GameObject*> objs;
        CollectTree(*r, objs);
        // The whole tree gets its scene before anything is activated, so code run by activation
        // already finds scene_ set.
        for (GameObject* o : objs) o->scene_ = &s;
        r->PropagateActive(true);
        placed.push_back(r.get());
    }
    engine_.ActivateBatch(placed);
    // Objects marked to survive loads move to the persistent scene.
    for (GameObject* r : placed)
        if (r->Alive() && r->surviveLoads && r->scene_ == &s) DontDestroyOnLoad(*r);
    return s;
}

void SceneLoader::Unload(Scene& scene) {
    // Every root is torn down where it stands and the whole list goes to the graveyard at once:
    // taking the roots out one by one is a search and a shift each, quadratic in the scene.
    // Objects made while unloading belong to no one else: they go too.
    for (bool more = true; more;) {
        more = false;
        // Handles, because tearing down one root may take away another before its turn. Roots
        // added meanwhile are picked up by the next pass.
        std::vector<Handle<GameObject>> roots;
        for (auto& r : scene.roots_)
            if (!r->destroyed_) roots.emplace_back(r.get());
        for (auto& h : roots)
            if (GameObject* r = h.get(); r && !r->destroyed_) {
                // The outer loop ends only once destroyed_ is set on every root, so TearDown has
                // to leave it set.
                engine_.TearDown(*r);
                more = true;
            }
    }
    // Ownership moves out before the Scene is erased below; otherwise erasing it would delete the
    // objects at once.
    for (auto& r : scene.roots_) engine_.graveyard_.push_back(std::move(r));
    scene.roots_.clear();
    for (auto it = scenes_.begin(); it != scenes_.end(); ++it)
        if (it->get() == &scene) {
            // This deletes the Scene. From here on only its address may be used, as in the
            // comparison below.
            scenes_.erase(it);
            break;
        }
    if (active_ == &scene) {
        // The last non-persistent scene in the list wins: with A, B and C loaded and B active,
        // unloading B makes C active. With none left, active_ stays null.
        active_ = nullptr;
        for (auto& s : scenes_)
            if (!s->persistent) active_ = s.get();
    }
}

// Takes the persistent scene down too, along with any scene added while another is being unloaded.
void SceneLoader::UnloadAll() {
    while (!scenes_.empty()) Unload(*scenes_.back());
}

void SceneLoader::DontDestroyOnLoad(GameObject& obj) {
    if (obj.parent_) return;  // only roots move
    Scene* persistent = nullptr;
    for (auto& s : scenes_)
        if (s->persistent) persistent = s.get();
    if (!persistent) {
        // Made on first use, and active_ is left alone, so this scene does not become the active
        // one here.
        scenes_.push_back(std::make_unique<Scene>("DontDestroyOnLoad", nextSceneId_++));
        persistent = scenes_.back().get();
        persistent->persistent = true;
        persistent->loaded = true;
    }
    if (obj.scene_ == persistent) return;
    obj.surviveLoads = true;
    // The old owner has to let go of the object before the persistent scene takes it, and the
    // children move along inside it.
    auto owned = engine_.DetachObject(obj);
    std::vector<GameObject*> objs;
    CollectTree(*owned, objs);
    for (GameObject* o : objs) o->scene_ = persistent;
    persistent->roots_.push_back(std::move(owned));
}

std::shared_ptr<SceneOp> SceneLoader::LoadAsync(const std::string& name, LoadMode mode) {
    auto op = std::make_shared<SceneOp>();
    op->sceneName = name;
    auto file = FindSceneFile(name);
    PendingLoad p;
    p.op = op;
    p.mode = mode;
    p.frame = engine_.time().frameCount;
    p.file = file.empty() ? name + ".json" : file.filename().string();
    if (file.empty()) {
        // A missing file is stored as an exception in the future, so it reaches op->error by the
        // same route as a file that fails to load.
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

// The name is looked up only when the operation runs. Since loads finish before unloads, a scene
// whose load completes in that same call can be found and unloaded.
std::shared_ptr<SceneOp> SceneLoader::UnloadAsync(const std::string& name) {
    auto op = std::make_shared<SceneOp>();
    op->sceneName = name;
    pendingUnloads_.push_back({op, engine_.time().frameCount});
    return op;
}

void SceneLoader::FinishBackgroundOps() {
    const std::uint64_t frame = engine_.time().frameCount;
    for (std::size_t i = 0; i < pendingLoads_.size();) {
        PendingLoad& p = pendingLoads_[i];
        // On a virtual clock the load always completes on the next frame, so runs repeat.
        bool ready = engine_.virtualClock() ||
                     p.data.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        // A load asked for on frame 10 is passed over while the count is 10 and can complete from
        // frame 11 on.
        if (p.frame >= frame || !ready) {
            ++i;
            continue;
        }
        // Taken out of the queue before building, because a LoadAsync call made during the build
        // may reallocate pendingLoads_ and leave p dangling. The erase shifts the next entry to i,
        // so i stays put.
        PendingLoad done = std::move(p);
        pendingLoads_.erase(pendingLoads_.begin() + static_cast<std::ptrdiff_t>(i));
        try {
            // On a virtual clock the read may still be running, and get() then blocks until it
            // ends. It also rethrows whatever the read threw.
            done.op->scene =
                &LoadFromJson(done.op->sceneName, done.data.get(), done.file, done.mode);
        } catch (const LoadError& e) {
            done.op->error = e.what();
            Log::Write(std::string("Scene load failed: ") + e.what());
        }
        done.op->done = true;
    }
    for (std::size_t i = 0; i < pendingUnloads_.size();) {
        if (pendingUnloads_[i].frame >= frame) {
            ++i;
            continue;
        }
        auto op = pendingUnloads_[i].op;
        pendingUnloads_.erase(pendingUnloads_.begin() + static_cast<std::ptrdiff_t>(i));
        if (Scene* s = Find(op->sceneName))
            Unload(*s);
        else
            op->error = "no loaded scene named \"" + op->sceneName + "\"";
        op->done = true;
    }
}

}  // namespace wk
