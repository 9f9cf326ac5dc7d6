#pragma once
// The commands of the wakeup executable. Each returns the process exit code.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wk {
class Engine;
}
struct TapScript;

namespace app {

struct CommonOptions {
    std::string dataDir;
    bool fullscreen = false;
    bool verbose = false;  // the debug log on stderr too, not only in the log file
    // Window runs: at exit, the work time per frame (p50, p99, max) on stdout.
    bool frameStats = false;
    // Window runs: quit once a frame showing the main menu is presented (start-up timing).
    bool quitAfterMainMenu = false;
    // Window runs: quit this many seconds (real time) after a level is won; negative: never.
    double quitAfterWin = -1;
    // A deferred deep link for the attribution service, as a store install would hand over.
    std::string deepLink;
};

struct RunOptions {
    std::string scene;
    bool headless = false;
    double seconds = 10;
    std::vector<std::string> sceneDirs;
    std::string taps;   // a tap script: a level run headless prints its outcome as JSON
    std::string trace;  // headless level runs: an object whose motion is printed as it goes
    std::vector<std::string> artDirs;
    // Window only, for checking the window build by eye: save the frame shown after this many
    // seconds to the path, then quit.
    double screenshotAfter = 0;
    std::string screenshotPath;
    // Headless, for soaks: a random player from this seed keeps playing (random_player.h).
    std::optional<std::uint64_t> randomPlay;
    // Headless, for soaks: every this many seconds of virtual time and at the end, a line on
    // stdout with the process's resident memory, "rss SECONDS KIB PEAK_KIB" (rss_sampler.h);
    // 0: none. A level run gives only the last, after its JSON line.
    double sampleRss = 0;
};

struct ShotOptions {
    std::string scene;
    std::string out;
    double seconds = 0;
    std::string size = "1280x720";
    std::string taps;  // a tap script played before the shot
    std::vector<std::string> sceneDirs;
    std::vector<std::string> artDirs;
};

struct SolveCommand {
    std::string level;   // empty with `all`
    bool all = false;    // every level there is
    bool store = false;  // write the measures into each level's file
    std::string json;    // with `all`: the measures of every level to this file
    std::vector<std::string> sceneDirs;
    int maxTaps = 3;
    double grid = 1;
    int threads = 0;       // 0: the core count
    double timeLimit = 0;  // 0: 120 s for one level, 600 s for all
};

int RunLevelScript(const RunOptions& o);
int Solve(const SolveCommand& o);

// Data folder, log file and how much of the log reaches stderr.
void ApplyCommon(const CommonOptions& o);
int Run(const RunOptions& o, const CommonOptions& common);
// Renders a scene offscreen after some virtual time and writes a PNG; needs no display.
int Shot(const ShotOptions& o, const CommonOptions& common);
// The whole game in a window; `taps` as for Run (presses and taps of the levels it loads).
int PlayGame(const CommonOptions& common, const std::string& taps = "");

// Runs `engine` on its virtual clock for `seconds`, playing `script`; ends early when the game
// quits. False, said on stderr, when the script names what is not there or the boot failed.
// `soak` adds a random player and memory samples when they are asked for.
bool PlayScript(wk::Engine& engine, const TapScript& script, double seconds,
                const RunOptions* soak = nullptr);

}  // namespace app
