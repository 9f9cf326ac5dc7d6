#pragma once
// What waits on time: routines, delayed calls and delayed destroys. Owned by the engine, which
// tells it when in the frame each kind may run.
#include <deque>
#include <functional>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/routine.h"

namespace wk {

class Component;
class Engine;
class GameObject;
struct Time;

class Scheduler {
  public:
    explicit Scheduler(Engine& engine);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Runs the routine to its first wait; 0 when it ended there or the owner is inactive.
    RoutineId StartRoutine(Component& owner, Routine routine);
    void StopRoutine(RoutineId id);
    void StopRoutinesOf(const Component& owner);
    std::size_t routineCount() const;

    // `fn` once after `delay` seconds of game time, unless the owner goes first.
    void Invoke(Component& owner, std::function<void()> fn, double delay);
    void CancelInvokes(const Component& owner);
    void DestroyAfter(GameObject& obj, double delay);

    // Frame phases: routines waiting on the physics step (fixedStepPhase) or on anything else.
    void ResumeRoutines(bool fixedStepPhase);
    void RunDelayedCalls();
    void RunDelayedDestroys();
    // Drops the slots of finished routines.
    void Sweep();
    // Ends every routine now (the engine does it before its subsystems go).
    void Clear();

  private:
    struct RoutineSlot {
        RoutineId id;
        Handle<Component> owner;
        Routine::Handle h;
        bool dead = false;
    };
    struct DelayedCall {
        Handle<Component> owner;
        double due;
        std::function<void()> fn;
    };
    struct DelayedDestroy {
        Handle<GameObject> object;
        double due;
    };

    const Time& time() const;
    // Resumes one routine; frees it when it finished or stopped itself.
    void Resume(std::size_t index);

    Engine& engine_;
    std::deque<RoutineSlot> routines_;  // deque: slots stay put while routines start routines
    RoutineId nextRoutine_ = 1;
    RoutineId running_ = 0;
    std::vector<DelayedCall> delayed_;
    std::vector<DelayedDestroy> delayedDestroy_;
};

}  // namespace wk
