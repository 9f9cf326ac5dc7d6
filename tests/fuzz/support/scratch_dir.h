#pragma once
// A folder of its own for one fuzz process, under the system's temp folder, emptied before each
// input and removed at exit: a target writes its data files here and nowhere else.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace fuzzsupport {

class ScratchDir {
  public:
    explicit ScratchDir(const std::string& tag) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("wakeup-fuzz-" + tag + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) std::abort();  // the fuzz run itself cannot go on
        path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }

    // A sub-folder, made if missing.
    std::filesystem::path Folder(const std::string& name) const {
        auto dir = path_ / name;
        std::filesystem::create_directories(dir);
        return dir;
    }

    // Every file in a sub-folder removed, so no input sees what the one before it wrote.
    void Empty(const std::filesystem::path& dir) const {
        std::error_code ec;
        for (auto& entry : std::filesystem::directory_iterator(dir, ec))
            std::filesystem::remove_all(entry.path(), ec);
    }

    static void Write(const std::filesystem::path& file, std::string_view bytes) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

  private:
    std::filesystem::path path_;
};

}  // namespace fuzzsupport
