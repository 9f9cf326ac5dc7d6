/*
 * Passes a reported outcome to the calling thread's own listener, if one is set.
 */
#include "level/runner/outcome.h"

namespace {
thread_local OutcomeListener t_listener;
}

void SetOutcomeListener(OutcomeListener listener) {
    t_listener = std::move(listener);
}

void ReportOutcome(const LevelOutcome& outcome) {
    if (t_listener) t_listener(outcome);
}
