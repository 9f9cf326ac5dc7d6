#pragma once
// Crash tests: a child process does work and reports each finished step through a pipe; it is
// killed with SIGKILL after a delay, and the parent gets every step it had reported.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

// For the child: one report, written with write(2) only (nothing else is safe to rely on there).
inline void Report(int fd, int value) {
    while (::write(fd, &value, sizeof value) < 0 && errno == EINTR) {
    }
}

// body(fd) runs in the child, which never returns from here. Reports are ints, and a pipe
// write of that size is atomic, so a report is either whole or missing.
struct Child {
    pid_t pid = -1;
    int fd = -1;  // the read end of the child's report pipe
};

// Starts body(fd) in a child that never returns from here.
template <typename Body>
Child Fork(Body&& body) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        body(fds[1]);
        ::_exit(0);
    }
    ::close(fds[1]);
    return {pid, fds[0]};
}

inline void KillAndReap(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

template <typename Body>
std::vector<int> RunAndKill(Body&& body, std::chrono::microseconds delay) {
    const Child child = Fork(std::forward<Body>(body));
    if (child.fd < 0) return {};
    std::this_thread::sleep_for(delay);
    KillAndReap(child.pid);
    std::vector<int> reports;
    int value = 0;
    ssize_t n;
    while ((n = ::read(child.fd, &value, sizeof value)) != 0) {
        if (n == sizeof value)
            reports.push_back(value);
        else if (n < 0 && errno != EINTR)
            break;
    }
    ::close(child.fd);
    return reports;
}

// How long body takes, from the fork, to make its first report; the child is then killed.
// Crash tests scale their kill delays by it, so they hit the same moments in slow builds
// (sanitizers) as in fast ones.
template <typename Body>
std::chrono::microseconds TimeToFirstReport(Body&& body) {
    const auto start = std::chrono::steady_clock::now();
    const Child child = Fork(std::forward<Body>(body));
    if (child.fd < 0) return {};
    int value = 0;
    while (::read(child.fd, &value, sizeof value) < 0 && errno == EINTR) {
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    KillAndReap(child.pid);
    ::close(child.fd);
    return std::chrono::duration_cast<std::chrono::microseconds>(elapsed);
}

}  // namespace testsupport
