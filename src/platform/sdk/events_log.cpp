#include "platform/sdk/events_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/core/paths.h"

namespace wk {
namespace {

using Json = nlohmann::ordered_json;  // parameters keep the order they were given in

// Every log of the process shares it: two engines (solver threads) may append to one file, and
// a rotation must not interleave with another append.
std::mutex& AppendMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string Dump(const Json& j) {
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Outside text quoted for the debug log, cut short.
std::string Quoted(std::string_view text) {
    constexpr std::size_t kShown = 64;
    return Dump(Json(std::string(text.substr(0, kShown))));
}

Json ValueJson(const EventValue& value) {
    if (const auto* d = std::get_if<double>(&value)) {
        // JSON has no form for these; as text they still say what happened.
        if (std::isnan(*d)) return "nan";
        if (std::isinf(*d)) return *d > 0 ? "inf" : "-inf";
        return *d;
    }
    if (const auto* i = std::get_if<std::int64_t>(&value)) return *i;
    return std::get<std::string>(value);
}

std::string Errno() {
    return std::strerror(errno);
}

int OpenForAppend(const std::filesystem::path& file) {
    int fd;
    do fd = ::open(file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    while (fd < 0 && errno == EINTR);
    return fd;
}

bool ParseEvent(std::string_view line, LoggedEvent& event) {
    const Json j = Json::parse(line, nullptr, false);
    if (!j.is_object()) return false;
    const auto text = [&](const char* key, std::string& out) {
        const auto it = j.find(key);
        if (it == j.end() || !it->is_string()) return false;
        out = it->get<std::string>();
        return true;
    };
    if (!text("time", event.time) || !text("service", event.service) || !text("event", event.name))
        return false;
    const auto params = j.find("params");
    if (params == j.end() || !params->is_object()) return false;
    event.params.clear();
    for (const auto& [key, value] : params->items()) {
        if (value.is_string())
            event.params.emplace_back(key, value.get<std::string>());
        else if (value.is_number_unsigned() &&
                 value.get<std::uint64_t>() >
                     static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return false;
        else if (value.is_number_integer())
            event.params.emplace_back(key, value.get<std::int64_t>());
        else if (value.is_number_float())
            event.params.emplace_back(key, value.get<double>());
        else
            return false;
    }
    return true;
}

}  // namespace

EventsLog::EventsLog(std::filesystem::path file, const ClockSource& clock, EventsLogLimits limits)
    : file_(std::move(file)), clock_(clock), limits_(limits) {}

std::filesystem::path EventsLog::DefaultFile() {
    return paths::UserData() / "events.jsonl";
}

std::filesystem::path EventsLog::OldFile() const {
    std::filesystem::path old = file_;
    old += ".1";
    return old;
}

bool EventsLog::Append(std::string_view service, std::string_view name, const EventParams& params) {
    Json j;
    j["time"] = clock_.WallNow().ToText();
    j["service"] = std::string(service);
    j["event"] = std::string(name);
    Json values = Json::object();
    const std::size_t kept = std::min(params.size(), limits_.maxParams);
    for (std::size_t i = 0; i < kept; ++i) values[params[i].first] = ValueJson(params[i].second);
    j["params"] = std::move(values);
    if (kept < params.size())
        Log::Write("events log: " + std::string(service) + " event " + Quoted(name) + " has " +
                   std::to_string(params.size()) + " parameters; all past " +
                   std::to_string(limits_.maxParams) + " are dropped");
    std::string line = Dump(j);
    line += '\n';
    if (line.size() > limits_.maxLineBytes) {
        Log::Write("events log: " + std::string(service) + " event " + Quoted(name) +
                   " is dropped: " + std::to_string(line.size()) + " bytes, over " +
                   std::to_string(limits_.maxLineBytes));
        return false;
    }
    return Write(line);
}

// No fsync: a killed process loses nothing that write(2) has returned, and analytics events
// are not worth a disk flush each; only a power cut can lose the last few (or tear the last
// line, which readers skip).
bool EventsLog::Write(const std::string& line) {
    std::lock_guard lock(AppendMutex());
    int fd = OpenForAppend(file_);
    if (fd < 0) {
        Failed("cannot open " + file_.string() + " (" + Errno() + ")");
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) st.st_size = 0;
    if (st.st_size > 0 &&
        static_cast<std::uintmax_t>(st.st_size) + line.size() > limits_.rotateBytes) {
        // rename(2) swaps the whole file at once: a reader sees the old or the new, never half.
        ::close(fd);
        if (std::rename(file_.c_str(), OldFile().c_str()) != 0)
            Failed("cannot rotate " + file_.string() + " (" + Errno() + ")");
        fd = OpenForAppend(file_);
        if (fd < 0) {
            Failed("cannot open " + file_.string() + " (" + Errno() + ")");
            return false;
        }
        if (::fstat(fd, &st) != 0) st.st_size = 0;
    }
    std::string out;
    char last = '\n';
    // A torn line left by a power cut must not swallow this one: start on a line of our own.
    if (st.st_size > 0 && ::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n') out = "\n";
    out += line;
    ssize_t written;
    do written = ::write(fd, out.data(), out.size());
    while (written < 0 && errno == EINTR);
    const int writeErrno = errno;
    if (written != static_cast<ssize_t>(out.size())) {
        // A short write (full disk) is taken back, so the file still ends on a whole line.
        if (written > 0 && ::ftruncate(fd, st.st_size) != 0) {
            // Nothing more to do: the next append starts a fresh line past the torn one.
        }
        ::close(fd);
        errno = written < 0 ? writeErrno : ENOSPC;
        Failed("cannot write " + file_.string() + " (" + Errno() + ")");
        return false;
    }
    ::close(fd);
    failing_ = false;
    return true;
}

void EventsLog::Failed(const std::string& what) {
    if (failing_) return;
    failing_ = true;
    Log::Write("events log: " + what + "; events are not kept until it can be written");
}

std::vector<LoggedEvent> ReadEvents(const std::filesystem::path& file) {
    std::vector<LoggedEvent> events;
    std::ifstream in(file, std::ios::binary);
    if (!in) return events;
    // Lines are read through a bounded buffer: a damaged file without newlines costs no memory.
    const std::size_t maxLine = EventsLogLimits{}.maxLineBytes;
    std::string line;
    bool overlong = false;
    char chunk[64 * 1024];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        const std::string_view got(chunk, static_cast<std::size_t>(in.gcount()));
        std::size_t from = 0;
        while (from < got.size()) {
            const std::size_t nl = got.find('\n', from);
            const std::string_view piece =
                got.substr(from, nl == std::string_view::npos ? std::string_view::npos : nl - from);
            if (!overlong) {
                if (line.size() + piece.size() > maxLine) {
                    overlong = true;
                    line.clear();
                } else {
                    line += piece;
                }
            }
            if (nl == std::string_view::npos) break;
            LoggedEvent event;
            if (!overlong && ParseEvent(line, event)) events.push_back(std::move(event));
            line.clear();
            overlong = false;
            from = nl + 1;
        }
    }
    return events;  // what is left in line had no newline: torn, skipped
}

}  // namespace wk
