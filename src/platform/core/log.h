#pragma once
// The debug log: plain lines written exactly as given (rich-text markup included) to the log file
// in the data folder, to any capture open on the calling thread, and to stderr while echo is on.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace wk {

class Log {
  public:
    static void Write(std::string_view line);

    // The log file (appended to). An empty path closes it.
    static void SetFile(const std::filesystem::path& path);
    // Echo to stderr, for the whole process. On by default (a failing test shows its log); the
    // executable turns it off unless asked to be verbose, so stderr carries only what the user
    // needs.
    static void SetEchoToStderr(bool on);

    // While one lives, lines written on its thread skip stderr (the file and captures still get
    // them): a run that plays many levels in a row, a test that expects noise. Nest freely.
    class Quiet {
      public:
        Quiet();
        ~Quiet();
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;
    };

    // Collects every line written on the creating thread while it lives. Captures nest.
    class Capture {
      public:
        Capture();
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;
        const std::vector<std::string>& Lines() const { return lines_; }
        bool Contains(std::string_view line) const;  // an exact line
        std::size_t Count(std::string_view line) const;
        void Clear() { lines_.clear(); }

      private:
        friend class Log;
        std::vector<std::string> lines_;
        Capture* outer_;
    };
};

}  // namespace wk
