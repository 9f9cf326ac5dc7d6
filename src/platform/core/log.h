#pragma once
// The debug log: plain lines written exactly as given (rich-text markup included) to stderr,
// to the log file in the data folder, and to any capture open on the calling thread.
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
    // Echo to stderr for lines written on this thread (on by default; the solver turns it off).
    static void SetEcho(bool on);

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
