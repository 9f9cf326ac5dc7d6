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
};

// Data folder and log file.
void ApplyCommon(const CommonOptions& o);
int Run(const RunOptions& o, const CommonOptions& common);
int PlayGame(const CommonOptions& common);

}  // namespace app
