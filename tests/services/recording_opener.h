#pragma once
// The system opener for a test: $WAKEUP_OPENER points at a script that appends its one argument
// to a file, so a test sees every address handed to the system, in order.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace servicetest {

class RecordingOpener {
  public:
    explicit RecordingOpener(const std::filesystem::path& dir)
        : script_(dir / "opener.sh"), record_(dir / "opened.txt") {
        std::ofstream(script_) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << record_.string()
                               << "'\n";
        std::filesystem::permissions(script_, std::filesystem::perms::owner_all);
        if (const char* old = std::getenv("WAKEUP_OPENER")) old_ = old;
        setenv("WAKEUP_OPENER", script_.c_str(), 1);
    }
    ~RecordingOpener() {
        if (old_)
            setenv("WAKEUP_OPENER", old_->c_str(), 1);
        else
            unsetenv("WAKEUP_OPENER");
    }
    RecordingOpener(const RecordingOpener&) = delete;
    RecordingOpener& operator=(const RecordingOpener&) = delete;

    // Every address opened so far, once `count` have arrived (the opener runs in the background;
    // the real-time bound only guards a hang).
    std::vector<std::string> Opened(std::size_t count) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::vector<std::string> lines;
        do {
            lines.clear();
            std::ifstream in(record_);
            for (std::string line; std::getline(in, line);) lines.push_back(line);
            if (lines.size() >= count) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        } while (std::chrono::steady_clock::now() < end);
        return lines;
    }

  private:
    std::filesystem::path script_, record_;
    std::optional<std::string> old_;
};

}  // namespace servicetest
