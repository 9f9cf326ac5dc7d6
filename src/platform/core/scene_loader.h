#pragma once
// Scenes by name: the folders they are found in, loads at once or in the background, single or
// additive, the scene of the objects that survive loads, and unloads. Owned by the engine.
#include <filesystem>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/async_op.h"
#include "platform/core/scene.h"

namespace wk {

class Engine;

enum class LoadMode { Single, Additive };

// A background scene load or unload. Done on a later frame; `error` is empty on success.
class SceneOp : public AsyncOp {
  public:
    bool Done() const override { return done; }
    bool done = false;
    std::string error;
    std::string sceneName;
    Scene* scene = nullptr;  // the loaded scene (loads only)
};

class SceneLoader {
  public:
    explicit SceneLoader(Engine& engine);
    SceneLoader(const SceneLoader&) = delete;
    SceneLoader& operator=(const SceneLoader&) = delete;

    // The asset subfolders every new loader searches, in order. The game sets its own at start-up
    // (before any engine runs on another thread); the default is "scenes".
    static void SetDefaultFolders(std::vector<std::string> subfolders);

    // Scene files are looked up as <dir>/<name>.json in the folders, in order; a folder added
    // later is searched first.
    void AddSceneDir(const std::filesystem::path& dir);
    std::filesystem::path FindSceneFile(const std::string& name) const;  // empty if none
    const std::vector<std::filesystem::path>& sceneDirs() const { return dirs_; }

    Scene& Load(const std::string& name, LoadMode mode);
    Scene& LoadFromJson(const std::string& name, const nlohmann::json& data,
                        const std::string& file, LoadMode mode);
    std::shared_ptr<SceneOp> LoadAsync(const std::string& name, LoadMode mode);
    std::shared_ptr<SceneOp> UnloadAsync(const std::string& name);
    void Unload(Scene& scene);
    void UnloadAll();
    // Background loads and unloads asked for on an earlier frame.
    void FinishBackgroundOps();

    Scene& Create(const std::string& name);
    Scene* Find(const std::string& name) const;
    const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }
    Scene* activeScene() const { return active_; }
    void SetActiveScene(Scene& s) { active_ = &s; }
    // Moves a root object into the scene that survives loads.
    void DontDestroyOnLoad(GameObject& obj);

  private:
    struct PendingLoad {
        std::shared_ptr<SceneOp> op;
        std::future<nlohmann::json> data;
        std::string file;
        LoadMode mode;
        std::uint64_t frame;
    };
    struct PendingUnload {
        std::shared_ptr<SceneOp> op;
        std::uint64_t frame;
    };

    Engine& engine_;
    std::vector<std::filesystem::path> dirs_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* active_ = nullptr;
    int nextSceneId_ = 1;
    std::vector<PendingLoad> pendingLoads_;
    std::vector<PendingUnload> pendingUnloads_;
};

}  // namespace wk
