#pragma once
// A fixture folder added to a data library (prefabs, art, animation controllers) for the life of
// a scope, so one test's fixtures never shadow shipped files in the tests that run after it.
#include <filesystem>
#include <utility>

namespace testsupport {

template <class Library>
class ScopedSearchDir {
  public:
    explicit ScopedSearchDir(std::filesystem::path dir) : dir_(std::move(dir)) {
        Library::AddSearchDir(dir_);
    }
    ~ScopedSearchDir() { Library::RemoveSearchDir(dir_); }
    ScopedSearchDir(const ScopedSearchDir&) = delete;
    ScopedSearchDir& operator=(const ScopedSearchDir&) = delete;

  private:
    std::filesystem::path dir_;
};

}  // namespace testsupport
