#pragma once
// The commands of the wakeup executable. Each returns the process exit code.
#include <string>
#include <vector>

namespace app {

struct CommonOptions {
    std::string dataDir;
    bool fullscreen = false;
};

struct RunOptions {
    std::string scene;
    bool headless = false;
    double seconds = 10;
    std::vector<std::string> sceneDirs;
    std::string taps;  // a tap script: levels run headless print their outcome as JSON
    bool tapsGiven = false;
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
    std::vector<std::string> sceneDirs;
    std::vector<std::string> artDirs;
};

struct SolveCommand {
    std::string level;
    int maxTaps = 3;
    double grid = 0.5;
    int threads = 2;
    double timeLimit = 120;
};

bool IsLevelName(const std::string& scene);
int RunLevelScript(const RunOptions& o);
int Solve(const SolveCommand& o);

// Data folder and log file.
void ApplyCommon(const CommonOptions& o);
int Run(const RunOptions& o, const CommonOptions& common);
// Renders a scene offscreen after some virtual time and writes a PNG; needs no display.
int Shot(const ShotOptions& o, const CommonOptions& common);
int PlayGame(const CommonOptions& common);

}  // namespace app
