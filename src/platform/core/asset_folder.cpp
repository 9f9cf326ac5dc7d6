/*
 * Finds a data file by trying folders in turn and returning the first path that is a regular file.
 * Lookup works on a copy of the added folders, while adding and removing edit the list under the
 * same mutex. dirs_ and uses_ run in parallel, so an insert or erase must touch both at the same
 * index.
 */
#include "platform/core/asset_folder.h"

#include <algorithm>

#include "platform/core/paths.h"

namespace wk {

bool IsPlainAssetName(const std::string& name) {
    // No control characters: a NUL would cut the name short ("Crate.json\0" finding Crate).
    return !name.empty() && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name[0] != '.' &&
           std::none_of(name.begin(), name.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

std::filesystem::path AssetFolder::PathOf(const std::string& name) const {
    if (!IsPlainAssetName(name)) return {};
    std::vector<std::filesystem::path> dirs;
    {
        // Only the copy is locked, so the disk checks below do not hold up a thread that adds or
        // removes a folder.
        std::lock_guard lock(mutex_);
        dirs = dirs_;
    }
    auto builtIn = paths::Assets() / subfolder_;
    if (extras_ == Extras::First)
        dirs.push_back(builtIn);
    else
        dirs.insert(dirs.begin(), builtIn);
    for (auto& d : dirs) {
        auto p = d / (name + extension_);
        // With an error code, an unreadable folder counts as a miss instead of throwing.
        std::error_code ec;
        if (std::filesystem::is_regular_file(p, ec)) return p;
    }
    return {};
}

void AssetFolder::AddSearchDir(const std::filesystem::path& dir) {
    std::lock_guard lock(mutex_);
    if (auto it = std::find(dirs_.begin(), dirs_.end(), dir); it != dirs_.end()) {
        ++uses_[static_cast<std::size_t>(it - dirs_.begin())];
        return;
    }
    // Adding A then B gives B, A here and A, B in the other branch.
    if (extras_ == Extras::First) {
        dirs_.insert(dirs_.begin(), dir);
        uses_.insert(uses_.begin(), 1);
    } else {
        dirs_.push_back(dir);
        uses_.push_back(1);
    }
}

void AssetFolder::RemoveSearchDir(const std::filesystem::path& dir) {
    std::lock_guard lock(mutex_);
    auto it = std::find(dirs_.begin(), dirs_.end(), dir);
    if (it == dirs_.end()) return;
    auto i = static_cast<std::size_t>(it - dirs_.begin());
    if (--uses_[i] > 0) return;
    dirs_.erase(it);
    uses_.erase(uses_.begin() + static_cast<std::ptrdiff_t>(i));
}

}  // namespace wk
