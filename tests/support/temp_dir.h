/*
 * Makes an empty directory under gtest's temporary folder, named after the process, a counter and
 * the running test, and owns it until destruction.
 */
#pragma once
// A scratch folder for one test, removed when the test ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace testsupport {

class TempDir {
  public:
    TempDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        static int counter = 0;  // several folders in one test stay apart
        std::string name = "wakeup-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        // No test is current outside a running test, and the name then ends at the counter.
        if (info) name += std::string("-") + info->test_suite_name() + "-" + info->name();
        // Names of parameterized tests contain slashes, which would otherwise make nested folders.
        for (char& c : name)
            if (c == '/') c = '_';
        path_ = std::filesystem::path(::testing::TempDir()) / name;
        // Process ids come round again, so an interrupted run may have left a folder of this name.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        // With an error code a failed removal is ignored instead of throwing from the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

}  // namespace testsupport
