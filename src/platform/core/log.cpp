/*
 * Sends each line to the calling thread's open captures, then to stderr, then to the log file.
 * Captures and Quiet scopes are tracked per thread, while the echo flag and the file are shared by
 * the process.
 */
#include "platform/core/log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>

namespace wk {
namespace {
std::mutex g_fileMutex;
std::ofstream g_file;
std::atomic<bool> g_echo{true};
thread_local int t_quiet = 0;  // open Quiet scopes on this thread
thread_local Log::Capture* t_capture = nullptr;
}  // namespace

void Log::Write(std::string_view line) {
    // Walks from the innermost capture outwards, so a nested capture does not hide lines from the
    // ones around it.
    for (Capture* c = t_capture; c; c = c->outer_) c->lines_.emplace_back(line);
    if (t_quiet == 0 && g_echo.load(std::memory_order_relaxed)) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    }
    std::lock_guard lock(g_fileMutex);
    if (g_file.is_open()) {
        g_file.write(line.data(), static_cast<std::streamsize>(line.size()));
        g_file.put('\n');
        // Flushed per line so that the text already written is not lost in the stream's buffer if
        // the process crashes.
        g_file.flush();
    }
}

void Log::SetFile(const std::filesystem::path& path) {
    std::lock_guard lock(g_fileMutex);
    if (g_file.is_open()) g_file.close();
    if (path.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    // If this fails the stream stays closed, and Write skips the file.
    g_file.open(path, std::ios::app);
}

void Log::SetEchoToStderr(bool on) {
    g_echo = on;
}

Log::Quiet::Quiet() {
    // A count and not a flag, so closing an inner scope leaves the outer one in force.
    ++t_quiet;
}

Log::Quiet::~Quiet() {
    --t_quiet;
}

Log::Capture::Capture() : outer_(t_capture) {
    t_capture = this;
}

Log::Capture::~Capture() {
    // Captures close in reverse order of opening on their thread.
    t_capture = outer_;
}

bool Log::Capture::Contains(std::string_view line) const {
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

std::size_t Log::Capture::Count(std::string_view line) const {
    return static_cast<std::size_t>(std::count(lines_.begin(), lines_.end(), line));
}

}  // namespace wk
