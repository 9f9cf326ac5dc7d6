#pragma once
// How a level ended, as its controller resolved it. Tools that run levels headless (the tap
// script runner, the solver, tests) listen here instead of peeking at the controller, which on
// its own restarts the scene right after a loss.
#include <functional>

struct LevelOutcome {
    enum class Kind { None, Win, Lose };
    Kind kind = Kind::None;
    bool coffee = false;    // second star: the coffee was collected
    bool timeLeft = false;  // third star: the countdown was above 0 at resolution
};

using OutcomeListener = std::function<void(const LevelOutcome&)>;

// One listener per thread (one engine per thread). Pass nullptr to stop listening.
void SetOutcomeListener(OutcomeListener listener);
// Called by the level controller at the frame it resolves the outcome.
void ReportOutcome(const LevelOutcome& outcome);
