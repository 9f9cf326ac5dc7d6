/*
 * Runs one child process, gathers its stdout from a pipe and reports how it ended. Start sets pid_
 * and fd_, ReadSome moves pipe bytes into out_, and Reap turns a wait status into an Ended. A
 * positive pid_ means a child not yet reaped, and a non-negative fd_ means the read end is open.
 * Running may reap before the result is asked for, so it keeps it in ended_ for Wait or Kill.
 */
#include "child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

extern char** environ;

namespace soak {

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string Ended::Describe() const {
    // Tested first because a child that overran was normally killed, and would otherwise read as
    // "killed by signal 9".
    if (timedOut) return "timed out";
    if (!exited) return "killed by signal " + std::to_string(code);
    return "exit " + std::to_string(code);
}

bool Child::Start(const std::vector<std::string>& argv) {
    int fds[2];
    // Close-on-exec: children started at once from other threads must not hold this pipe open.
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The duplicate on descriptor 1 loses close-on-exec, so the child keeps its stdout while the
    // original pipe ends close.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    started_ = Now();
    const int rc = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        pid_ = -1;
        return false;
    }
    fd_ = fds[0];
    return true;
}

Child::~Child() {
    if (pid_ > 0) {
        Ended ignored;
        Kill(ignored);
    }
    if (fd_ >= 0) ::close(fd_);
}

bool Child::ReadSome(int waitMs) {
    if (fd_ < 0) return false;
    pollfd p{fd_, POLLIN, 0};
    const int n = ::poll(&p, 1, waitMs);
    // True only means the pipe is still open, even when nothing was read.
    if (n <= 0) return true;
    char buf[65536];
    const ssize_t got = ::read(fd_, buf, sizeof buf);
    if (got > 0) {
        out_.append(buf, static_cast<std::size_t>(got));
        return true;
    }
    if (got < 0 && errno == EINTR) return true;
    ::close(fd_);
    fd_ = -1;
    return false;
}

void Child::Drain() {
    while (fd_ >= 0) {
        pollfd p{fd_, POLLIN, 0};
        // Polled here as well, since ReadSome's true cannot tell data from an empty pipe.
        if (::poll(&p, 1, 0) <= 0) return;
        if (!ReadSome(0)) return;
    }
}

Ended Child::Reap(int options, bool& reaped) {
    Ended e;
    int status = 0;
    pid_t r;
    while ((r = ::waitpid(pid_, &status, options)) < 0 && errno == EINTR) {
    }
    reaped = r == pid_;
    if (!reaped) return e;
    // Once reaped, the system may reuse the number, so it must not be signalled again.
    pid_ = -1;
    e.exited = WIFEXITED(status);
    e.code = e.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    e.seconds = Now() - started_;
    return e;
}

bool Child::Running() {
    if (pid_ <= 0) return false;
    bool reaped = false;
    Ended e = Reap(WNOHANG, reaped);
    if (reaped) ended_ = e;
    return !reaped;
}

Ended Child::Wait(double timeout) {
    // Counted from Start: Wait(120) called 30 seconds in leaves 90.
    const double deadline = started_ + timeout;
    while (fd_ >= 0 && Now() < deadline) ReadSome(20);
    if (ended_) return *ended_;
    bool reaped = false;
    for (;;) {
        Ended e = Reap(WNOHANG, reaped);
        if (reaped) return e;
        // Checked after Reap, so a child that has already ended is not counted as timed out.
        if (Now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Ended e;
    Kill(e);
    // Set after Kill, which overwrites the whole of e.
    e.timedOut = true;
    return e;
}

bool Child::Kill(Ended& ended) {
    if (ended_) ended = *ended_;
    if (pid_ <= 0) return false;
    bool reaped = false;
    // Still running? A child that has already ended is reaped as it ended.
    ended = Reap(WNOHANG, reaped);
    bool killed = false;
    if (!reaped) {
        ::kill(pid_, SIGKILL);
        ended = Reap(0, reaped);
        // It may have ended on its own between the look and the kill.
        killed = !ended.exited && ended.code == SIGKILL;
    }
    // What it wrote before it ended (bounded: a process it started may hold the pipe open).
    for (int i = 0; i < 1000 && ReadSome(0); ++i) {
    }
    return killed;
}

}  // namespace soak
