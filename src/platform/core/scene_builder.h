#pragma once
// Builds objects from scene JSON: objects with name, tag, layer, active, transform, children and
// components with their settings; prefab instances with overrides; references by path resolved
// once everything exists. Nothing is activated here: the engine places and activates the result.
//
// An object:   {"name": "Fan", "tag": "", "layer": "Default", "active": true,
//               "position": [x, y], "z": 0, "rotation": 0, "scale": [1, 1],
//               "components": [{"type": "Fan", "enabled": true, <settings>}],
//               "children": [ ... ]}
// An instance: {"prefab": "Ice", "name": "Ice 2", "position": [1, 2],
//               "overrides": {"Breakable": {<settings>}, "Zone:BoxCollider": {<settings>}},
//               "children": [<added>], "components": [<added>]}
//
// Before building, what a load would build is measured with prefabs expanded: prefab cycles and
// anything past the load limits (load_limits.h) fail before a single object exists.
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/codec.h"
#include "platform/core/object.h"

namespace wk {

class Engine;
class Scene;

class SceneBuilder final : public LoadContext {
  public:
    // `scene` is where absolute paths are looked up first (with the roots being built).
    SceneBuilder(Engine& engine, Scene* scene, std::string file);

    const std::string& file() const override { return file_; }
    void DeferReference(const std::string& objectPath, const std::string& jsonPath,
                        std::function<void(GameObject*)> assign) override;
    void DeferCheck(std::function<void()> check) override { checks_.push_back(std::move(check)); }

    // The "objects" of a scene document.
    std::vector<std::unique_ptr<GameObject>> BuildScene(const nlohmann::json& doc);
    // One object (and its children); `parent` is set as its parent for relative lookups.
    std::unique_ptr<GameObject> BuildObject(const nlohmann::json& node, const std::string& path,
                                            GameObject* parent);
    // Resolves every reference; throws LoadError for a dangling one.
    void Resolve();

  private:
    struct Ref {
        std::string objectPath, jsonPath;
        GameObject* from;
        std::function<void(GameObject*)> assign;
    };
    // What a node expands to.
    struct Extent {
        std::size_t objects = 1;  // stops counting just past the limit
        int depth = 1;            // objects on the longest branch
        int prefabDepth = 0;      // prefab instances on the branch with the most
    };
    // `depth` is the node's own (a root is 1); `around` counts the instances enclosing it.
    Extent Measure(const nlohmann::json& node, const std::string& path, int depth, int around);
    Extent MeasurePrefab(const std::string& name, const std::string& path, int depth, int around);
    // `owner`, when given, holds `node` (the parent's expanded node): an object that is not a
    // prefab instance then shares it as its source instead of copying it.
    std::unique_ptr<GameObject> BuildTree(const nlohmann::json& node, const std::string& path,
                                          GameObject* parent,
                                          const std::shared_ptr<const nlohmann::json>& owner = {});
    // A prefab instance node merged with its prefab (recursively); other nodes unchanged.
    nlohmann::json Expand(const nlohmann::json& node, const std::string& path) const;
    void ApplyOverride(nlohmann::json& base, const std::string& key, const nlohmann::json& settings,
                       const std::string& path) const;
    GameObject* Lookup(const std::string& path, GameObject* from) const;

    Engine& engine_;
    Scene* scene_;
    std::string file_;
    GameObject* current_ = nullptr;  // the object whose settings are being read
    std::vector<GameObject*> roots_;
    std::vector<Ref> refs_;
    std::vector<std::function<void()>> checks_;
    std::map<std::string, Extent> measured_;  // prefabs measured in this load
    std::vector<std::string> expanding_;      // prefabs being measured, outermost first
};

}  // namespace wk
