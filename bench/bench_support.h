#pragma once
// Scratch files for benchmarks, in a folder of their own per run.
#include <unistd.h>

#include <filesystem>
#include <string>

namespace bench {

inline std::filesystem::path ScratchFile(const char* name) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("wakeup-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir / name;
}

}  // namespace bench
