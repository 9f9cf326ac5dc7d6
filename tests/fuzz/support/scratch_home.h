#pragma once
// A fuzz program's own folder for everything the game would write (saves, logs, caches), made
// once at start and pointed to by the game's paths and the XDG variables, so that no input can
// reach the user's files. The log stays off stderr: thousands of inputs a second would drown the
// fuzzer's own report.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/core/log.h"
#include "platform/core/paths.h"

namespace fuzzsupport {

class ScratchHome {
  public:
    static ScratchHome& Get() {
        static ScratchHome home;
        return home;
    }
    const std::filesystem::path& Path() const { return path_; }

    // A sub-folder emptied for the next input.
    std::filesystem::path Fresh(const std::string& name) const {
        const std::filesystem::path dir = path_ / name;
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        std::filesystem::create_directories(dir);
        return dir;
    }

  private:
    ScratchHome() {
        std::string pattern = (Base() / "wakeup-fuzz-XXXXXX");
        if (!::mkdtemp(pattern.data())) ::abort();
        path_ = pattern;
        for (const char* var : {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"})
            ::setenv(var, path_.c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        wk::paths::SetUserData(path_ / "data");
        wk::Log::SetEchoToStderr(false);
    }
    // $TMPDIR when set, else memory (/dev/shm) when there is one: the save file's every write
    // waits for the disk, which would make the store's target a hundred times slower.
    static std::filesystem::path Base() {
        std::error_code ec;
        if (!std::getenv("TMPDIR") && std::filesystem::is_directory("/dev/shm", ec))
            return "/dev/shm";
        return std::filesystem::temp_directory_path();
    }
    ~ScratchHome() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }

    std::filesystem::path path_;
};

}  // namespace fuzzsupport
