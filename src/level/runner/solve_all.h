#pragma once
// Measures many levels at once: one level per worker, each searched on one thread, so every core
// stays busy to the end of the list; the whole run shares one wall-clock budget.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "level/runner/solver_report.h"

struct SolveAllOptions {
    MeasureSettings settings;  // its threads and time limit are set per level
    int threads = 2;
    double timeLimit = 600;  // wall seconds for all the levels
    std::vector<std::filesystem::path> sceneDirs;
    std::function<void(const std::string&)> progress;  // a line per level done
    // Called as each level is done, one call at a time (storing its measures, say).
    std::function<void(const struct LevelReport&)> onLevel;
};

struct LevelReport {
    std::string level;
    std::optional<LevelMeasures> measures;  // none: the level could not be loaded, see `error`
    std::string error;
    double seconds = 0;  // wall time of its search
};

// In the order of `levels`.
std::vector<LevelReport> SolveAll(const std::vector<std::string>& levels,
                                  const SolveAllOptions& options);

// One row a level: fewest taps for a win and for 3 stars, the winning share of the counted
// scripts, what tapping everything does.
std::string MeasuresTable(const std::vector<LevelReport>& reports);
