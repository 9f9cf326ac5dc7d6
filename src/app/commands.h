#pragma once
// The commands of the wakeup executable. Each returns the process exit code.
#include <string>
#include <vector>

namespace app {

struct CommonOptions {
    std::string dataDir;
    bool fullscreen = false;
    bool verbose = false;  // the debug log on stderr too, not only in the log file
};

struct RunOptions {
    std::string scene;
    bool headless = false;
    double seconds = 10;
    std::vector<std::string> sceneDirs;
    std::string taps;  // a tap script: levels run headless print their outcome as JSON
    bool tapsGiven = false;
    std::string trace;  // headless level runs: an object whose motion is printed as it goes
    std::vector<std::string> artDirs;
    // Window only, for checking the window build by eye: save the frame shown after this many
    // seconds to the path, then quit.
    double screenshotAfter = 0;
    std::string screenshotPath;
};

struct ShotOptions {
    std::string scene;
    std::string out;
    double seconds = 0;
    std::string size = "1280x720";
    std::string taps;  // a tap script played before the shot (levels)
    std::vector<std::string> sceneDirs;
    std::vector<std::string> artDirs;
};

struct SolveCommand {
    std::string level;
    std::vector<std::string> sceneDirs;
    int maxTaps = 3;
    double grid = 0.5;
    int threads = 2;
    double timeLimit = 120;
};

int RunLevelScript(const RunOptions& o);
int Solve(const SolveCommand& o);

// Data folder, log file and how much of the log reaches stderr.
void ApplyCommon(const CommonOptions& o);
int Run(const RunOptions& o, const CommonOptions& common);
// Renders a scene offscreen after some virtual time and writes a PNG; needs no display.
int Shot(const ShotOptions& o, const CommonOptions& common);
int PlayGame(const CommonOptions& common);

}  // namespace app
