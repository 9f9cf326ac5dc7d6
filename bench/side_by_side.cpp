// Times two commands as whole processes, in turn (A B A B ...), so a drift in the machine's speed
// touches both alike: wall time from spawn to reaping and the child's peak resident memory.
//   side_by_side RUNS COMMAND_A... --vs COMMAND_B...
// Prints one line: "a_ms b_ms ratio a_peak_kib b_peak_kib", each the median over the runs (the
// ratio is the median of the pairs' ratios). Output of the commands goes to /dev/null; a command
// that fails stops the measurement (exit 1, naming it).
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Run {
    double ms = 0;
    long peakKib = 0;
};

bool RunOnce(std::vector<char*>& argv, Run& out) {
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_addopen(&io, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, argv[0], &io, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&io);
    if (failed) {
        std::fprintf(stderr, "side_by_side: cannot start %s: %s\n", argv[0], std::strerror(failed));
        return false;
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return false;
    out.ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    out.peakKib = usage.ru_maxrss;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "side_by_side: %s failed (status %d)\n", argv[0], status);
        return false;
    }
    return true;
}

template <class T>
T Median(std::vector<T> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 0;
    std::vector<char*> a, b;
    bool second = false;
    for (int i = 2; i < argc; ++i) {
        if (!second && std::strcmp(argv[i], "--vs") == 0)
            second = true;
        else
            (second ? b : a).push_back(argv[i]);
    }
    if (runs < 1 || runs > 1000 || a.empty() || b.empty()) {
        std::fprintf(stderr, "usage: side_by_side RUNS COMMAND_A... --vs COMMAND_B...\n");
        return 2;
    }
    a.push_back(nullptr);
    b.push_back(nullptr);
    Run ra, rb;
    if (!RunOnce(a, ra) || !RunOnce(b, rb)) return 1;  // warm-up: caches and first-run files
    std::vector<double> msA, msB, ratio;
    std::vector<long> kibA, kibB;
    for (int i = 0; i < runs; ++i) {
        if (!RunOnce(a, ra) || !RunOnce(b, rb)) return 1;
        msA.push_back(ra.ms);
        msB.push_back(rb.ms);
        ratio.push_back(ra.ms / rb.ms);
        kibA.push_back(ra.peakKib);
        kibB.push_back(rb.peakKib);
    }
    std::printf("%.2f %.2f %.3f %ld %ld\n", Median(msA), Median(msB), Median(ratio), Median(kibA),
                Median(kibB));
    return 0;
}
