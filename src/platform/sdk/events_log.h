#pragma once
// The service events log: one JSON object a line in events.jsonl in the data folder, appended
// by the analytics and attribution services and read back by tests and tools.
//
// A line is {"time":"YYYY-MM-DD HH:MM:SS","service":..,"event":..,"params":{..}}. Each line
// goes out in one write(2) on an O_APPEND descriptor, so lines never interleave and a kill can
// cut only the last one short (Linux stops a write at a page for SIGKILL). The next append
// starts a fresh line after such a fragment, and readers skip it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/clock.h"

namespace wk {

using EventValue = std::variant<std::string, std::int64_t, double>;
using EventParams = std::vector<std::pair<std::string, EventValue>>;

struct LoggedEvent {
    std::string time;
    std::string service;
    std::string name;
    EventParams params;  // in the order they were given
};

struct EventsLogLimits {
    std::uintmax_t rotateBytes = 1024 * 1024;  // the file is rotated before it would pass this
    std::size_t maxLineBytes = 4096;           // a longer event is dropped, with a log line
    std::size_t maxParams = 32;                // parameters past this are dropped
};

class EventsLog {
  public:
    // clock gives the wall time of each line; it must outlive the log.
    EventsLog(std::filesystem::path file, const ClockSource& clock, EventsLogLimits limits = {});

    // events.jsonl in the player's data folder.
    static std::filesystem::path DefaultFile();

    // Appends one event. False when it was not written (too long, or the file cannot be
    // written); that is logged, never thrown: the game plays on without it.
    bool Append(std::string_view service, std::string_view name, const EventParams& params = {});

    const std::filesystem::path& File() const { return file_; }
    // The one old generation kept by rotation.
    std::filesystem::path OldFile() const;

  private:
    bool Write(const std::string& line);
    void Failed(const std::string& what);

    std::filesystem::path file_;
    const ClockSource& clock_;
    EventsLogLimits limits_;
    bool failing_ = false;  // a run of failures logs only its first
};

// Every whole event of a file in order; a missing file reads as none. A line that is torn (no
// newline at the end of the file), overlong or not an event is skipped.
std::vector<LoggedEvent> ReadEvents(const std::filesystem::path& file);

}  // namespace wk
