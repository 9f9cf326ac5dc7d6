/*
 * Records what a suspended routine is waiting for and handles errors that escape it. Each
 * await_suspend calls Begin to reset and stamp the wait in the routine's promise, then adds its
 * own deadline, operation or predicate if it has one.
 */
#include "platform/core/routine.h"

#include <exception>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace wk {

void Routine::promise_type::unhandled_exception() {
    // A failing routine ends; the game plays on.
    try {
        // Rethrows the exception in flight so that its type can be told apart. Returning normally
        // afterwards takes the coroutine to its final suspend.
        throw;
    } catch (const std::exception& e) {
        Log::Write(std::string("routine ended by an error: ") + e.what());
    } catch (...) {
        Log::Write("routine ended by an unknown error");
    }
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = nullptr;
    }
    return *this;
}

namespace {
WaitState& Begin(Routine::Handle h, WaitKind kind) {
    const Time& t = Engine::Current().time();
    WaitState& w = h.promise().wait;
    // Clears the previous wait completely, so an old operation or predicate is not kept alive.
    w = WaitState{};
    w.kind = kind;
    w.frame = t.frameCount;
    w.step = t.fixedStepCount;
    return w;
}
}  // namespace

void WaitSeconds::await_suspend(Routine::Handle h) const {
    Begin(h, WaitKind::GameSeconds).until = Engine::Current().time().time + seconds;
}
void WaitRealSeconds::await_suspend(Routine::Handle h) const {
    Begin(h, WaitKind::RealSeconds).until = Engine::Current().time().realtime + seconds;
}
void NextFrame::await_suspend(Routine::Handle h) const {
    Begin(h, WaitKind::NextFrame);
}
void NextFixedStep::await_suspend(Routine::Handle h) const {
    Begin(h, WaitKind::FixedStep);
}
void WaitFor::await_suspend(Routine::Handle h) const {
    Begin(h, WaitKind::Operation).op = op;
}
void WaitUntil::await_suspend(Routine::Handle h) const {
    Begin(h, WaitKind::Until).predicate = predicate;
}

}  // namespace wk
