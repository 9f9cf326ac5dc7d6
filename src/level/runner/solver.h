#pragma once
// Proves levels winnable: searches tap sequences (tappable objects × times on a grid),
// re-simulating each from the level's start on engines running in parallel, one per thread.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "level/runner/level_run.h"

struct SolveOptions {
    int maxTaps = 3;
    double grid = 0.5;   // seconds between candidate tap times
    double horizon = 0;  // last candidate tap time; 0: from the untapped run, at most latestTap
    double latestTap = 12;
    int threads = 2;
    double timeLimit = 120;  // wall seconds for the whole search
    double runSeconds = 30;  // game seconds a single run may last
    // With it, a tapped run ends unresolved this long after the last candidate tap time (the
    // long waits of runs that went nowhere are most of a search's time).
    double settleSeconds = 0;
    std::function<void(const std::string&)> progress;  // a line now and then
    // Scripts of up to this many taps are all played and counted in `tallies`: none is skipped
    // because a shorter one already won, and the search goes on past a three-star win.
    int wholeTaps = 0;
    // Asked before each search of k taps past wholeTaps: false ends the search there (a shorter
    // win is already known some other way).
    std::function<bool(int taps, const struct SolveResult& sofar)> deeper;
    // Wall seconds for the searches past wholeTaps, on top of the ones before; 0: only timeLimit.
    double deeperTimeLimit = 0;
};

// The k-tap scripts of the grid (times strictly increasing, any tappable object at each) and
// how they ended. A script whose last tap comes after its shorter prefix already ended is not
// played: it ends as that prefix did.
struct TapTally {
    long scripts = 0;
    long wins = 0;
    long winsWithStars[4] = {0, 0, 0, 0};  // index: the star count of the win
};

struct SolveResult {
    RunResult noTaps;
    std::optional<RunResult> shortest;   // fewest taps; earliest times among those
    std::optional<RunResult> bestStars;  // most stars; fewest taps among those
    std::vector<TapTally> tallies;       // index k − 1: the k-tap scripts, k up to wholeTaps
    double horizon = 0;                  // the last tap time searched
    std::size_t tappables = 0;
    long runs = 0;
    int searchedTaps = 0;    // every script of up to this many taps that could matter was played
    bool outOfTime = false;  // the time limit ended the search
    bool deeperCut = false;  // deeperTimeLimit ended the search past wholeTaps
    bool complete = false;   // the search ended within the limits
};

SolveResult Solve(const LevelRunner& runner, const SolveOptions& options);
