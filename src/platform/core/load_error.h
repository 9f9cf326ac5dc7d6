#pragma once
// Bad data: a load error names the file and the JSON path of the fault. Caught at the scene
// boundary; the engine keeps running and the caller decides.
#include <stdexcept>
#include <string>

namespace wk {

class LoadError : public std::runtime_error {
  public:
    LoadError(std::string file, std::string jsonPath, const std::string& message)
        : std::runtime_error(
              Printable(file + ": " + (jsonPath.empty() ? "/" : jsonPath) + ": " + message)),
          file_(std::move(file)),
          path_(std::move(jsonPath)),
          message_(message) {}
    const std::string& file() const { return file_; }
    const std::string& jsonPath() const { return path_; }
    const std::string& message() const { return message_; }

  private:
    // The text quotes names from the data: control characters are shown as \xNN, so a NUL
    // cannot cut it short and an escape sequence cannot reach the terminal.
    static std::string Printable(const std::string& text);
    std::string file_, path_, message_;
};

// Call from a catch (...) around reading data: what the JSON library or the standard library
// throws on bad data (a value of the wrong type, a number out of range, a file system error)
// becomes a LoadError naming `file` and `path`. A LoadError passes unchanged, and so does
// anything else (a programmer's mistake is not hidden as bad data).
[[noreturn]] void RethrowAsLoadError(const std::string& file, const std::string& path);

}  // namespace wk
