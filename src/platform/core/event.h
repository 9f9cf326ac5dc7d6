#pragma once
// A bound event: an ordered list of target operations set in the scene, plus listeners added by
// code. Firing calls each target in order.
//
// In a scene: [{"target": "GameManager", "op": "ads_Next"},
//              {"target": "Menus/Win", "component": "WinMenu", "op": "Hide", "arg": 1}]
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/codec.h"
#include "platform/core/handle.h"

namespace wk {

class GameObject;

class Event {
  public:
    struct Target {
        Handle<GameObject> object;
        std::string component;  // empty: every component of the object that offers the operation
        std::string operation;
        nlohmann::json argument;
    };

    void Fire() const;
    void AddTarget(Target t) { targets_.push_back(std::move(t)); }
    void AddListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
    void Clear() {
        targets_.clear();
        listeners_.clear();
    }
    const std::vector<Target>& targets() const { return targets_; }
    Target& target(std::size_t i) { return targets_[i]; }
    bool empty() const { return targets_.empty() && listeners_.empty(); }

  private:
    std::vector<Target> targets_;
    std::vector<std::function<void()>> listeners_;
};

// Calls `operation` on the components of `obj` (all that offer it, or only those of the named
// type). Returns how many were called.
int CallOperation(GameObject& obj, const std::string& operation,
                  const nlohmann::json& argument = nullptr, const std::string& component = "");

template <>
struct Codec<Event> {
    static void Read(const nlohmann::json& j, Event& out, LoadContext& ctx, const std::string& p);
};

}  // namespace wk
