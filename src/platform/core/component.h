#pragma once
// Components: the behaviour of scene objects. The engine calls their moments in a fixed order:
// creation (Awake) → enable → start (before the first frame) → per frame / per physics step …
// → disable → destroy. Objects inactive at load are created at their first activation.
#include <cstddef>
#include <functional>
#include <string>

#include "platform/core/handle.h"
#include "platform/core/routine.h"

namespace wk {

class Engine;
class GameObject;
struct TypeDesc;
struct Collision;  // defined by the physics module

class Component : public Tracked {
  public:
    Component() = default;
    ~Component() override = default;

    GameObject& gameObject() const { return *object_; }
    Engine& engine() const;
    const TypeDesc* type() const { return type_; }
    const std::string& TypeName() const;

    // Per-component switch (the object's active flag is separate).
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const;

    // --- moments
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    // Physics events, dispatched after the step.
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnTriggerEnter(const Collision&) {}
    virtual void OnTriggerExit(const Collision&) {}
    // A tap on one of this object's colliders.
    virtual void OnTap() {}

    // --- routines and delayed calls (all owned by this component)
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();
    // Calls the named bindable operation once after `delay` seconds of game time.
    void Invoke(const std::string& operation, double delay);
    void InvokeFn(std::function<void()> fn, double delay);
    void CancelInvoke();

    // Calls a bindable operation of this component by name; false when it has none.
    bool CallOperation(const std::string& name);

  private:
    friend class Engine;
    friend class GameObject;
    friend class SceneBuilder;
    GameObject* object_ = nullptr;
    const TypeDesc* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false;  // OnEnable ran without a matching OnDisable
    bool destroyed_ = false;
    std::size_t liveIndex_ = static_cast<std::size_t>(-1);
};

}  // namespace wk
