#pragma once
// The four soak runs. Each prints its details on stderr and its figures as ROW lines on stdout
// ("ROW\tpart\tfigure\tgoal\tmet"), which scripts/soak lines up into one table; each returns
// the process exit code (1 when a goal is missed).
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

}  // namespace soak
