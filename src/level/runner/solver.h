#pragma once
// Proves levels winnable: searches tap sequences (tappable objects × times on a grid),
// re-simulating each from the level's start on engines running in parallel, one per thread.
#include <functional>
#include <optional>
#include <string>

#include "level/runner/level_run.h"

struct SolveOptions {
    int maxTaps = 3;
    double grid = 0.5;   // seconds between candidate tap times
    double horizon = 0;  // last candidate tap time; 0: from the untapped run (max 12 s)
    int threads = 2;
    double timeLimit = 120;                            // wall seconds for the whole search
    double runSeconds = 30;                            // game seconds a single run may last
    std::function<void(const std::string&)> progress;  // a line now and then
};

struct SolveResult {
    RunResult noTaps;
    std::optional<RunResult> shortest;   // fewest taps; earliest times among those
    std::optional<RunResult> bestStars;  // most stars; fewest taps among those
    long runs = 0;
    bool outOfTime = false;  // the time limit ended the search
    bool complete = false;   // the search ended within the limits
};

SolveResult Solve(const LevelRunner& runner, const SolveOptions& options);
