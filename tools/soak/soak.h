#pragma once
// The four soak runs. Each prints its details on stderr and its figures as ROW lines on stdout
// ("ROW\tpart\tfigure\tgoal\tmet"), which scripts/soak lines up into one table; each returns
// the process exit code (1 when a goal is missed).
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

#include "prefs_file.h"

namespace soak {

struct Common {
    std::string self;            // this program, for the children it starts of itself
    std::string wakeup;          // the game's executable
    std::filesystem::path work;  // scratch folder
    int jobs = 1;
    std::uint64_t seed = 1;
};

int SaveKills(const Common& c, int kills);
int GameKills(const Common& c, int kills);
int TapRuns(const Common& c, int runs);
int HourRun(const Common& c, double hours);

// Children started by the runs above.
int SaveWriter(const std::filesystem::path& file, int first);
int TapBatch(std::uint64_t seed, int from, int to, int step);

// The rows a first start writes, from the game's own Init on a store in memory.
Rows FirstStartRows();

// One table row.
void Row(const std::string& part, const std::string& figure, const std::string& goal, bool met);

// What the two kill runs count, shared by their lanes.
struct KillTally {
    std::atomic<int> kills{0}, rounds{0}, saves{0}, crashes{0};
    std::atomic<int> lost{0}, mixed{0}, broken{0};  // the losses: gone, half-written, unsound
};

// The row of a kill run: met when it made its kills with no loss and no crash. `unsound` names
// what a broken check counts; `withCrashes` adds the crash count to the figure.
int KillRow(const std::string& part, const KillTally& t, int goal, const char* unsound,
            bool withCrashes);

}  // namespace soak
