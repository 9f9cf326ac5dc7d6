#pragma once
// What the solver tells a level designer about a level: how many scripts of the searched grid
// win by chance and with how many stars, the fewest taps for a win and for three stars, and
// whether tapping everything in sight wins. Stored in the level file as "meta": {"measures":
// {...}}, and derived again by the data tests on the same grid.
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "level/runner/level_run.h"
#include "level/runner/solver.h"

// The grid every stored measure is taken on: coarse enough that the whole one- and two-tap space
// of all the levels is played within minutes.
constexpr double kMeasureGrid = 1.0;
constexpr int kMeasureMaxTaps = 3;
constexpr int kMeasureWholeTaps = 2;
// Candidate tap times run to this (or to the end of the untapped run if sooner), and a run
// still undecided kMeasureSettleSeconds after the last of them counts as not won.
constexpr double kMeasureLatestTap = 10;
constexpr double kMeasureSettleSeconds = 8;
// "Tap everything": every tappable object once, in scene order, this far apart from this time.
constexpr double kTapEverythingStep = 0.5;

struct MeasureSettings {
    double grid = kMeasureGrid;
    int maxTaps = kMeasureMaxTaps;      // how deep the search for the fewest taps goes
    int wholeTaps = kMeasureWholeTaps;  // every script of up to this many taps is counted
    int threads = 2;
    double timeLimit = 120;      // wall seconds
    double deeperTimeLimit = 0;  // of them, for the search past wholeTaps; 0: no limit of its own
    std::function<void(const std::string&)> progress;
};

struct LevelMeasures {
    // The search.
    double grid = kMeasureGrid;
    double horizon = 0;
    double settle = kMeasureSettleSeconds;
    int maxTaps = kMeasureMaxTaps;
    int wholeTaps = kMeasureWholeTaps;
    int tappables = 0;
    // Index k − 1: the k-tap scripts.
    std::vector<TapTally> tallies;
    int searchedTaps = 0;  // every script of up to this many taps was searched
    // Empty: none within searchedTaps taps (and the stored script, if any, has more than one
    // tap beyond). The scripts are the first found with that many taps.
    std::optional<int> fewestTapsToWin, fewestTapsFor3Stars;
    std::string shortestWin, threeStarWin;
    std::string tapEverything;  // outcome: "win", "lose" or "none"
    int tapEverythingStars = 0;
    bool complete = true;  // false: the time limit cut the search, the figures are a floor

    long Scripts() const;
    long Wins() const;
    double WinShare() const;  // of every counted script; 0 when there are none

    nlohmann::ordered_json ToJson() const;
    // Null and a message naming the member when `j` is not a measures object.
    static std::optional<LevelMeasures> FromJson(const nlohmann::json& j, std::string& error);
};

// Every tappable object once, in scene order, kTapEverythingStep apart from kTapEverythingStep.
TapScript TapEverythingScript(const std::vector<std::string>& tappables);

// `search`, when given, receives the solver's own answer (the runs behind the measures).
LevelMeasures Measure(const LevelRunner& runner, const MeasureSettings& settings,
                      SolveResult* search = nullptr);

// The designer's view of the measures, several lines, each ending in a newline.
std::string DescribeMeasures(const LevelMeasures& m);
