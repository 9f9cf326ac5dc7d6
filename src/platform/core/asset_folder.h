#pragma once
// Data files looked up by name: <folder>/<name><extension> in the built-in data folder and in
// extra folders added by tests and tools. Names are plain (no path separators, no leading ".",
// no control characters), so a name from a scene or the command line never reaches outside the
// folders.
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace wk {

bool IsPlainAssetName(const std::string& name);

class AssetFolder {
  public:
    enum class Extras { First, Last };  // searched before or after the built-in folder

    AssetFolder(std::string subfolder, std::string extension, Extras extras)
        : subfolder_(std::move(subfolder)), extension_(std::move(extension)), extras_(extras) {}

    // Empty when the name is not plain or no folder holds the file. Thread-safe.
    std::filesystem::path PathOf(const std::string& name) const;
    // Extras searched first are searched newest first; extras searched last, oldest first.
    // A folder added twice is searched once and stays until it has been removed twice.
    void AddSearchDir(const std::filesystem::path& dir);
    void RemoveSearchDir(const std::filesystem::path& dir);

  private:
    std::string subfolder_, extension_;
    Extras extras_;
    mutable std::mutex mutex_;
    std::vector<std::filesystem::path> dirs_;
    std::vector<int> uses_;  // per entry of dirs_
};

}  // namespace wk
