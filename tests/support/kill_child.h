#pragma once
// Crash tests: a child process does work and reports each finished step through a pipe; it is
// killed with SIGKILL after a delay, and the parent gets every step it had reported.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

namespace testsupport {

// For the child: one report, written with write(2) only (nothing else is safe to rely on there).
inline void Report(int fd, int value) {
    while (::write(fd, &value, sizeof value) < 0 && errno == EINTR) {
    }
}

// body(fd) runs in the child, which never returns from here. Reports are ints, and a pipe
// write of that size is atomic, so a report is either whole or missing.
template <typename Body>
std::vector<int> RunAndKill(Body&& body, std::chrono::microseconds delay) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        body(fds[1]);
        ::_exit(0);
    }
    ::close(fds[1]);
    std::this_thread::sleep_for(delay);
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    std::vector<int> reports;
    int value = 0;
    ssize_t n;
    while ((n = ::read(fds[0], &value, sizeof value)) != 0) {
        if (n == sizeof value)
            reports.push_back(value);
        else if (n < 0 && errno != EINTR)
            break;
    }
    ::close(fds[0]);
    return reports;
}

// How long body takes, from the fork, to make its first report; the child is then killed.
// Crash tests scale their kill delays by it, so they hit the same moments in slow builds
// (sanitizers) as in fast ones.
template <typename Body>
std::chrono::microseconds TimeToFirstReport(Body&& body) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        body(fds[1]);
        ::_exit(0);
    }
    ::close(fds[1]);
    int value = 0;
    while (::read(fds[0], &value, sizeof value) < 0 && errno == EINTR) {
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    ::close(fds[0]);
    return std::chrono::duration_cast<std::chrono::microseconds>(elapsed);
}

}  // namespace testsupport
