#pragma once
// Timed routines on C++20 coroutines. A routine belongs to a component and runs on the main
// loop until it waits; it ends when its owner is destroyed or its object deactivated.
//
//   Routine Blink() {
//       co_await WaitSeconds(0.5);       // game time: stalls while the time scale is 0
//       co_await WaitRealSeconds(0.1);   // real time
//       co_await NextFrame();
//       co_await NextFixedStep();        // after the next physics step and its events
//       co_await WaitFor(op);            // a background operation (scene load, download)
//   }
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/core/async_op.h"

namespace wk {

using RoutineId = std::uint64_t;

enum class WaitKind { None, GameSeconds, RealSeconds, NextFrame, FixedStep, Operation, Until };

struct WaitState {
    WaitKind kind = WaitKind::None;
    double until = 0;         // game or real time at which the wait ends
    std::uint64_t frame = 0;  // frame in which the routine suspended
    std::uint64_t step = 0;   // fixed-step count when it suspended
    AsyncOpPtr op;
    std::function<bool()> predicate;
};

class Routine {
  public:
    struct promise_type {
        WaitState wait;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle Release() {
        Handle h = h_;
        h_ = nullptr;
        return h;
    }

  private:
    Handle h_;
};

// Awaitables. Each records its wait in the routine's promise; the engine resumes it.
struct WaitBase {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}
};
struct WaitSeconds : WaitBase {
    explicit WaitSeconds(double s) : seconds(s) {}
    double seconds;
    void await_suspend(Routine::Handle h) const;
};
struct WaitRealSeconds : WaitBase {
    explicit WaitRealSeconds(double s) : seconds(s) {}
    double seconds;
    void await_suspend(Routine::Handle h) const;
};
struct NextFrame : WaitBase {
    void await_suspend(Routine::Handle h) const;
};
struct NextFixedStep : WaitBase {
    void await_suspend(Routine::Handle h) const;
};
struct WaitFor : WaitBase {
    explicit WaitFor(AsyncOpPtr o) : op(std::move(o)) {}
    AsyncOpPtr op;
    void await_suspend(Routine::Handle h) const;
};
// Checked once per frame, with the other frame waits.
struct WaitUntil : WaitBase {
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
    void await_suspend(Routine::Handle h) const;
};

}  // namespace wk
