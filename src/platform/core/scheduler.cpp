/*
 * Keeps three queues of waiting work: coroutines, delayed calls and delayed destroys. A routine
 * runs to its first wait when started, and later passes resume it once its wait is over. Entries
 * hold handles to their objects, so an owner that has gone is noticed instead of followed.
 * Stopping a routine marks its slot dead, and Sweep later drops slots whose coroutine frame has
 * been freed.
 */
#include "platform/core/scheduler.h"

#include <algorithm>

#include "platform/core/engine.h"

namespace wk {

Scheduler::Scheduler(Engine& engine) : engine_(engine) {}

Scheduler::~Scheduler() {
    Clear();
}

void Scheduler::Clear() {
    for (auto& r : routines_)
        if (r.h) r.h.destroy();
    routines_.clear();
    delayed_.clear();
    delayedDestroy_.clear();
}

const Time& Scheduler::time() const {
    return engine_.time();
}

RoutineId Scheduler::StartRoutine(Component& owner, Routine routine) {
    // Release hands over the coroutine frame, so from here each path must either destroy it or
    // store it in a slot.
    Routine::Handle h = routine.Release();
    if (!h) return 0;
    if (!owner.isActiveAndEnabled() && !owner.gameObject().activeInHierarchy()) {
        h.destroy();  // routines need an active owner
        return 0;
    }
    RoutineId id = nextRoutine_++;
    routines_.push_back({id, Handle<Component>(&owner), h, false});
    Resume(routines_.size() - 1);
    return id;
}

// One routine may start another, so calls nest: running_ names the innermost one and is put back
// when it returns.
void Scheduler::Resume(std::size_t index) {
    RoutineId outer = running_;
    running_ = routines_[index].id;
    Routine::Handle h = routines_[index].h;
    h.resume();
    running_ = outer;
    RoutineSlot& after = routines_[index];  // deque: references survive push_back
    if (h.done() || after.dead) {
        h.destroy();
        // Clearing the handle keeps Clear from destroying the frame twice and lets Sweep drop the
        // slot.
        after.h = nullptr;
        after.dead = true;
    }
}

void Scheduler::StopRoutine(RoutineId id) {
    for (auto& s : routines_)
        if (s.id == id && !s.dead) {
            s.dead = true;
            // A routine stopping itself is destroyed once it returns control.
            if (s.id != running_ && s.h) {
                s.h.destroy();
                s.h = nullptr;
            }
        }
}

void Scheduler::StopRoutinesOf(const Component& owner) {
    for (auto& s : routines_)
        if (!s.dead && s.owner.get() == &owner) StopRoutine(s.id);
    // Owners already gone compare as null: sweep those too.
    for (auto& s : routines_)
        if (!s.dead && !s.owner) StopRoutine(s.id);
}

std::size_t Scheduler::routineCount() const {
    return static_cast<std::size_t>(
        std::count_if(routines_.begin(), routines_.end(), [](auto& s) { return !s.dead; }));
}

void Scheduler::ResumeRoutines(bool fixedStepPhase) {
    const Time& t = time();
    // Counted up front: a routine started during this pass has already run to its first wait and
    // must not be resumed again here.
    std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        RoutineSlot& s = routines_[i];
        if (s.dead || !s.h) continue;
        const WaitState& w = s.h.promise().wait;
        // Each wait belongs to one phase: FixedStep to the physics pass, everything else to the
        // other.
        if (fixedStepPhase != (w.kind == WaitKind::FixedStep)) continue;
        Component* owner = s.owner.get();
        if (!owner || !owner->gameObject().activeInHierarchy()) {
            // An inactive owner ends the routine for good; reactivating the object does not bring
            // it back.
            StopRoutine(s.id);
            continue;
        }
        bool ready = false;
        switch (w.kind) {
            case WaitKind::GameSeconds:
                // The frame test makes even a zero wait last until the next frame. The slack
                // absorbs rounding: at time 0.9999999999 a wait until 1.0 is over.
                ready = t.frameCount > w.frame && t.time + 1e-9 >= w.until;
                break;
            case WaitKind::RealSeconds:
                ready = t.frameCount > w.frame && t.realtime + 1e-9 >= w.until;
                break;
            case WaitKind::NextFrame:
                ready = t.frameCount > w.frame;
                break;
            case WaitKind::FixedStep:
                ready = t.fixedStepCount > w.step;
                break;
            case WaitKind::Operation:
                ready = t.frameCount > w.frame && (!w.op || w.op->Done());
                break;
            case WaitKind::Until:
                // There is no frame test here, so the routine goes on in the first pass that finds
                // the predicate true; an empty predicate counts as true.
                ready = !w.predicate || w.predicate();
                break;
            case WaitKind::None:
                ready = true;
                break;
        }
        if (ready) Resume(i);
    }
}

void Scheduler::Invoke(Component& owner, std::function<void()> fn, double delay) {
    delayed_.push_back(
        {Handle<Component>(&owner), time().time + std::max(0.0, delay), std::move(fn)});
}

void Scheduler::CancelInvokes(const Component& owner) {
    // The entry is only emptied, so positions in the queue do not shift; RunDelayedCalls drops it
    // later.
    for (auto& d : delayed_)
        if (d.owner.get() == &owner) d.fn = nullptr;
}

void Scheduler::RunDelayedCalls() {
    const double now = time().time;
    std::size_t n = delayed_.size();
    // Most frames nothing is due and nothing went away: the queue stays as it is.
    bool settled = true;
    for (std::size_t i = 0; i < n && settled; ++i) {
        const auto& d = delayed_[i];
        settled = d.fn && d.owner && now + 1e-9 < d.due;
    }
    if (settled) return;
    std::vector<DelayedCall> due;
    std::vector<DelayedCall> keep;
    for (std::size_t i = 0; i < n; ++i) {
        auto& d = delayed_[i];
        if (!d.fn || !d.owner) continue;  // cancelled, or the owner went away
        // Due calls run in the order they were queued, not by due time: if one due at 1.2 was
        // queued before one due at 1.0 and both fall in the same frame, the 1.2 one runs first.
        if (now + 1e-9 >= d.due)
            due.push_back(std::move(d));
        else
            keep.push_back(std::move(d));
    }
    // Calls added while running the due ones stay queued.
    for (std::size_t i = n; i < delayed_.size(); ++i) keep.push_back(std::move(delayed_[i]));
    // The queue is replaced before any call runs, so an Invoke made by a call adds to the new
    // queue and leaves the due list alone.
    delayed_ = std::move(keep);
    // The owner is checked again because an earlier call in this loop may have destroyed it.
    for (auto& d : due)
        if (d.owner) d.fn();
}

void Scheduler::DestroyAfter(GameObject& obj, double delay) {
    delayedDestroy_.push_back({Handle<GameObject>(&obj), time().time + delay});
}

void Scheduler::RunDelayedDestroys() {
    for (std::size_t i = 0; i < delayedDestroy_.size();) {
        if (time().time + 1e-9 >= delayedDestroy_[i].due) {
            // Copied and erased first, so the queue is consistent if Destroy leads to another
            // DestroyAfter.
            Handle<GameObject> h = delayedDestroy_[i].object;
            delayedDestroy_.erase(delayedDestroy_.begin() + static_cast<std::ptrdiff_t>(i));
            engine_.Destroy(h.get());
        } else {
            ++i;
        }
    }
}

void Scheduler::Sweep() {
    // A dead slot that still has its handle is a routine that stopped itself and has not returned
    // yet; Resume still needs it.
    std::erase_if(routines_, [](const RoutineSlot& s) { return s.dead && !s.h; });
}

}  // namespace wk
