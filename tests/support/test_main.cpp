#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/core/paths.h"

int main(int argc, char** argv) {
    // Headless by default: no window, no sound card.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // A press on a link button hands its address to a program that does nothing, not a browser.
    setenv("WAKEUP_OPENER", "true", 0);
    // Saves and logs of a test run never touch the player's own data folder.
    auto data =
        std::filesystem::temp_directory_path() / ("wakeup-tests-" + std::to_string(getpid()));
    std::filesystem::create_directories(data);
    wk::paths::SetUserData(data);
    ::testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    return rc;
}
