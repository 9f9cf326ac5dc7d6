/*
 * Passes a component's routines, delayed calls and enable changes to the engine, naming the
 * component as their owner so they can be stopped together. The engine is reached through object_
 * without a null test, so these calls need a component already attached to an object.
 */
#include "platform/core/component.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"

namespace wk {

Engine& Component::engine() const {
    return object_->engine();
}

const std::string& Component::TypeName() const {
    static const std::string kUnregistered = "Component";
    return type_ ? type_->name : kUnregistered;
}

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Before Awake only the flag changes; the engine is not told.
    if (object_ && object_->scene() && awoken_) engine().OnComponentEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && object_ && object_->activeInHierarchy();
}

RoutineId Component::StartRoutine(Routine routine) {
    return engine().StartRoutine(*this, std::move(routine));
}

void Component::StopRoutine(RoutineId id) {
    engine().StopRoutine(id);
}

void Component::StopAllRoutines() {
    engine().StopRoutinesOf(*this);
}

void Component::Invoke(const std::string& operation, double delay) {
    // The name is looked up now, not after the delay, so an unknown operation is logged at once
    // and nothing is queued.
    const OperationDesc* op = type_ ? type_->FindOperation(operation) : nullptr;
    if (!op) {
        Log::Write("Invoke: " + TypeName() + " has no operation " + operation);
        return;
    }
    engine().Invoke(
        *this, [this, op] { op->call(*this, nullptr); }, delay);
}

void Component::InvokeFn(std::function<void()> fn, double delay) {
    engine().Invoke(*this, std::move(fn), delay);
}

void Component::CancelInvoke() {
    engine().CancelInvokes(*this);
}

bool Component::CallOperation(const std::string& name) {
    const OperationDesc* op = type_ ? type_->FindOperation(name) : nullptr;
    // Unlike Invoke, a missing operation is not logged; the caller learns of it from the result.
    if (!op) return false;
    op->call(*this, nullptr);
    return true;
}

}  // namespace wk
