#pragma once
// A loaded scene: the root objects it owns. Unloading destroys them.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/object.h"

namespace wk {

class Scene {
  public:
    Scene(std::string n, int handle) : name(std::move(n)), id(handle) {}
    std::string name;
    int id;
    bool loaded = false;
    bool persistent = false;  // holds the objects marked to survive loads

    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    GameObject* Find(std::string_view path) const;  // "Root/Child"

  private:
    friend class Engine;
    friend class GameObject;
    friend class SceneLoader;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

}  // namespace wk
