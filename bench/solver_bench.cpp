// The solver's scaling over threads: the same search of every shipped level on 1, 2, 4, 8 and
// all cores, repetitions interleaved (each repetition runs every thread count once, in a rotated
// order), the median wall time of each, its speed-up over one thread and its efficiency.
//
//   solver_bench [--reps N] [--max-taps N] [--grid SECONDS] [--every N] [--rows]
// --every N searches every Nth level (in name order) only, to keep the run short.
//
// Every thread count must find the same results (runs, shortest win, best stars): a difference
// is reported and fails the bench.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "level/runner/solver.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"

namespace {

using Clock = std::chrono::steady_clock;

// CPU seconds of the whole process: beside the wall time, it tells a search that waits for cores
// (or for other threads) from one whose runs cost more on many threads.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// What a search found, to compare thread counts by.
std::string Found(const SolveResult& r) {
    std::string s = std::to_string(r.runs) + " runs";
    s += r.shortest ? "; shortest " + r.shortest->ToJson() : "; no win";
    if (r.bestStars) s += "; best " + r.bestStars->ToJson();
    if (!r.complete) s += "; incomplete";
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    int reps = 3, maxTaps = 2, every = 1;
    double grid = 1.0;
    bool rows = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--reps") && i + 1 < argc)
            reps = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--max-taps") && i + 1 < argc)
            maxTaps = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--grid") && i + 1 < argc)
            grid = std::max(0.05, std::atof(argv[++i]));
        else if (!std::strcmp(argv[i], "--every") && i + 1 < argc)
            every = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--rows"))
            rows = true;
        else {
            std::fprintf(stderr,
                         "usage: solver_bench [--reps N] [--max-taps N] [--grid SECONDS] "
                         "[--every N] [--rows]\n");
            return 2;
        }
    }
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<int> counts;
    for (int t : {1, 2, 4, 8})
        if (t < cores) counts.push_back(t);
    counts.push_back(cores);

    std::vector<std::string> levels;
    for (auto& entry : std::filesystem::directory_iterator(wk::paths::Assets() / "levels"))
        if (entry.path().extension() == ".json") levels.push_back(entry.path().stem().string());
    std::sort(levels.begin(), levels.end());
    std::vector<std::string> sample;
    for (std::size_t k = 0; k < levels.size(); k += static_cast<std::size_t>(every))
        sample.push_back(levels[k]);
    levels.swap(sample);
    if (levels.empty()) {
        std::fprintf(stderr, "solver_bench: no levels\n");
        return 1;
    }
    std::vector<LevelRunner> runners;
    for (auto& l : levels) runners.emplace_back(l);

    wk::Log::Quiet quiet;
    std::map<int, std::vector<double>> seconds, cpu;
    std::map<std::string, std::string> found;  // level → what one thread found
    bool differ = false;
    long runs = 0;
    for (int r = 0; r < reps; ++r) {
        for (std::size_t k = 0; k < counts.size(); ++k) {
            const int threads = counts[(k + r) % counts.size()];
            SolveOptions o;
            o.maxTaps = maxTaps;
            o.grid = grid;
            o.threads = threads;
            o.timeLimit = 1e9;
            double total = 0;
            const double cpuStart = CpuSeconds();
            runs = 0;
            for (auto& runner : runners) {
                const auto start = Clock::now();
                SolveResult res = Solve(runner, o);
                total += std::chrono::duration<double>(Clock::now() - start).count();
                runs += res.runs;
                auto [it, fresh] = found.try_emplace(runner.level(), Found(res));
                if (!fresh && it->second != Found(res)) {
                    std::fprintf(stderr, "solver_bench: %s on %d threads found %s, before %s\n",
                                 runner.level().c_str(), threads, Found(res).c_str(),
                                 it->second.c_str());
                    differ = true;
                }
            }
            seconds[threads].push_back(total);
            cpu[threads].push_back(CpuSeconds() - cpuStart);
            std::fprintf(stderr, "rep %d: %2d threads %8.3f s wall %8.3f s cpu\n", r + 1, threads,
                         total, cpu[threads].back());
        }
    }
    const double one = Median(seconds[1]);
    std::fprintf(stderr, "%ld runs per search of all %zu levels (max %d taps, grid %.2f s)\n", runs,
                 levels.size(), maxTaps, grid);
    std::fprintf(stderr, "%8s %10s %9s %11s %12s\n", "threads", "seconds", "speed-up", "efficiency",
                 "cpu seconds");
    for (int t : counts) {
        const double s = Median(seconds[t]);
        std::fprintf(stderr, "%8d %10.3f %8.2fx %10.0f%% %12.3f\n", t, s, one / s,
                     100 * one / s / t, Median(cpu[t]));
        if (rows && t > 1)
            std::printf(
                "ROW\tsolver speed-up, %zu shipped levels, %d threads\t%.2f s\t%.2f s (1 "
                "thread)\t%.2fx\t>= %.1fx\t%s\n",
                levels.size(), t, s, one, one / s, 0.8 * t, one / s >= 0.8 * t ? "yes" : "no");
    }
    return differ ? 1 : 0;
}
