#pragma once
// Scene objects: name, tag, layer, active flag (inherited from parents), a transform with a
// parent, and components. Objects are owned by their scene (roots) or their parent (children);
// everyone else holds weak handles.
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace wk {

class Component;
class Engine;
class Scene;

class GameObject final : public Tracked {
  public:
    GameObject(Engine& engine, std::string name);
    ~GameObject() override;

    std::string name;
    std::string tag;
    int layer = 0;

    Engine& engine() const { return *engine_; }
    Scene* scene() const { return scene_; }

    // --- activity
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // --- transform (local to the parent; rotation in degrees counter-clockwise)
    Vec2 localPosition;
    float z = 0;
    float localRotation = 0;
    Vec2 localScale{1, 1};

    Vec2 Position() const;  // world
    void SetPosition(Vec2 world);
    float Rotation() const;  // world
    void SetRotation(float worldDegrees);
    Vec2 LossyScale() const;
    Vec2 TransformPoint(Vec2 local) const;
    Vec2 InverseTransformPoint(Vec2 world) const;

    // --- hierarchy
    GameObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    GameObject* Find(std::string_view path);  // "Child/Grandchild", relative to this
    std::string Path() const;                 // from the scene root: "Root/Child"
    void SetParent(GameObject* newParent, bool keepWorldPosition = true);

    // --- components
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Changes whenever a component joins or leaves the list: what was found in it still holds
    // while this stays the same.
    std::uint64_t componentsVersion() const { return componentsVersion_; }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && c->Alive()) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren() const;
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && c->Alive()) out.push_back(t);
        return out;
    }
    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    Component* AddComponent(std::unique_ptr<Component> c);

    // The JSON this object was built from, kept so it can be copied as a template.
    std::shared_ptr<const nlohmann::json> source;
    std::string sourceFile;
    bool surviveLoads = false;

  private:
    friend class Engine;
    friend class Scene;
    friend class SceneLoader;
    friend class SceneBuilder;
    void PropagateActive(bool parentActive);

    Engine* engine_;
    Scene* scene_ = nullptr;
    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    std::uint64_t componentsVersion_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // set when placed in a scene
    bool destroyed_ = false;
};

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
    return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
}
template <class T>
T* GameObject::GetComponentInChildren() const {
    if (auto* t = GetComponent<T>()) return t;
    for (auto& c : children_)
        if (auto* t = c->GetComponentInChildren<T>()) return t;
    return nullptr;
}
}  // namespace wk
