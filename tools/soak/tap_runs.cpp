// Random-tap runs of every shipped level. Run i plays level i mod (number of levels) with a tap
// script drawn from the seed and i: one to six taps on the level's tappable objects at random
// times in its first ten seconds. Each script is played twice by `wakeup run LEVEL --headless`,
// in processes of their own (a crash, a hang and each run's peak memory are the process's own),
// and the two JSON lines must be the same; each run reports its own peak resident memory. The same
// scripts are then played once more in a few long-lived processes, every level after every other,
// with the memory sampled after each run: a leak grows there, and a result that depends on what ran
// before differs from the fresh one.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "child.h"
#include "level/runner/level_run.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "soak.h"

namespace soak {
namespace {

namespace fs = std::filesystem;

constexpr double kTapWindow = 10;  // taps fall in the first this many seconds of a level
constexpr double kRunSeconds = 20;
constexpr double kTimeout = 60;  // wall seconds for one run: more is a hang
constexpr int kMaxTaps = 6;

void Say(const std::string& line) {
    static std::mutex m;
    std::lock_guard lock(m);
    std::cerr << line << std::endl;
}

struct Level {
    std::string name;
    std::vector<std::string> tappables;
};

std::vector<Level> ShippedLevels() {
    wk::Log::Quiet quiet;
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(wk::paths::Assets() / "levels"))
        if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    std::vector<Level> levels;
    for (auto& n : names) {
        Level l{n, {}};
        // Names a script cannot spell are left out (none of the shipped ones is).
        for (auto& t : LevelRunner(n).Tappables())
            if (t.find_first_of(";:") == std::string::npos) l.tappables.push_back(t);
        levels.push_back(std::move(l));
    }
    return levels;
}

std::string ScriptFor(const Level& level, std::uint64_t seed, int i) {
    std::mt19937_64 rng(seed * 1000003ull + static_cast<std::uint64_t>(i));
    if (level.tappables.empty()) return "";
    const int taps = std::uniform_int_distribution<int>(1, kMaxTaps)(rng);
    std::vector<std::pair<int, std::string>> entries;  // hundredths of a second, target
    for (int k = 0; k < taps; ++k) {
        const int at =
            std::uniform_int_distribution<int>(0, static_cast<int>(kTapWindow * 100) - 1)(rng);
        const auto pick =
            std::uniform_int_distribution<std::size_t>(0, level.tappables.size() - 1)(rng);
        entries.emplace_back(at, level.tappables[pick]);
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](auto& a, auto& b) { return a.first < b.first; });
    std::string text;
    for (auto& [at, target] : entries) {
        char time[16];
        std::snprintf(time, sizeof time, "%d.%02d", at / 100, at % 100);
        text += (text.empty() ? "" : ";") + std::string(time) + ":" + target;
    }
    return text;
}

std::string FirstLine(const std::string& out) {
    return out.substr(0, out.find('\n'));
}

double Median(std::vector<long> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2.0;
}

std::string MiB(double kib) {
    char s[32];
    std::snprintf(s, sizeof s, "%.1f MiB", kib / 1024);
    return s;
}

long ResidentKiB() {
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    long pages = 0, resident = 0;
    const int n = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    return n == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// The run's own high-water mark, from the memory line after its JSON line. (wait4's ru_maxrss
// is no use here: Linux carries the peak of the memory a child had before its exec over into
// it, and a child spawned from this process starts with this process's memory.)
long PeakOf(const std::string& out) {
    const auto at = out.find("\nrss ");
    if (at == std::string::npos) return 0;
    double seconds;
    long now, peak;
    return std::sscanf(out.c_str() + at + 1, "rss %lf %ld %ld", &seconds, &now, &peak) == 3 ? peak
                                                                                            : 0;
}

struct Result {
    std::string json[2];
    Ended ended[2];
    long peak[2] = {0, 0};
    std::string batchJson;
};

}  // namespace

int TapBatch(std::uint64_t seed, int from, int to, int step) {
    wk::Log::SetEchoToStderr(false);
    const std::vector<Level> levels = ShippedLevels();
    for (int i = from; i < to; i += step) {
        const Level& level = levels[static_cast<std::size_t>(i) % levels.size()];
        std::string error;
        auto script = TapScript::Parse(ScriptFor(level, seed, i), error);
        std::string json;
        if (!script) {
            json = "bad script: " + error;
        } else {
            // As `wakeup run LEVEL --headless` plays it.
            LevelRunner runner(level.name);
            json = runner.Run(*script, kRunSeconds).ToJson();
        }
        std::printf("run %d %s\nrss %d %ld\n", i, json.c_str(), i, ResidentKiB());
    }
    std::fflush(stdout);
    return 0;
}

int TapRuns(const Common& c, int runs) {
    const std::vector<Level> levels = ShippedLevels();
    std::size_t tappable = 0;
    for (auto& l : levels) tappable += !l.tappables.empty();
    Say("tap runs: " + std::to_string(runs) + " scripts over " + std::to_string(levels.size()) +
        " levels (" + std::to_string(tappable) + " with tappable objects), each run twice, on " +
        std::to_string(c.jobs) + " jobs");
    std::vector<Result> results(static_cast<std::size_t>(runs));
    std::atomic<int> next{0};
    std::vector<std::thread> jobs;
    for (int j = 0; j < c.jobs; ++j)
        jobs.emplace_back([&, j] {
            const fs::path dir = c.work / ("taps-" + std::to_string(j));
            fs::create_directories(dir);
            for (int i; (i = next++) < runs;) {
                const Level& level = levels[static_cast<std::size_t>(i) % levels.size()];
                const std::string script = ScriptFor(level, c.seed, i);
                Result& r = results[static_cast<std::size_t>(i)];
                for (int k = 0; k < 2; ++k) {
                    Child run;
                    if (!run.Start({c.wakeup, "run", level.name, "--headless", "--seconds",
                                    std::to_string(static_cast<int>(kRunSeconds)), "--taps", script,
                                    "--data-dir", dir.string(), "--sample-rss",
                                    std::to_string(static_cast<int>(kRunSeconds))})) {
                        r.ended[k].exited = true;
                        r.ended[k].code = 127;
                        continue;
                    }
                    r.ended[k] = run.Wait(kTimeout);
                    r.json[k] = FirstLine(run.out());
                    r.peak[k] = PeakOf(run.out());
                }
                if (i > 0 && i % 2000 == 0) Say("tap runs: " + std::to_string(i) + " ...");
            }
        });
    for (auto& t : jobs) t.join();

    // The same scripts in long-lived processes, one per job, each taking every jobs-th run.
    const int batches = std::max(1, std::min(c.jobs, runs));
    std::vector<std::vector<long>> rss(static_cast<std::size_t>(batches));
    std::vector<Ended> batchEnded(static_cast<std::size_t>(batches));
    std::vector<std::thread> batchJobs;
    for (int b = 0; b < batches; ++b)
        batchJobs.emplace_back([&, b] {
            Child batch;
            auto& e = batchEnded[static_cast<std::size_t>(b)];
            if (!batch.Start({c.self, "tap-batch", "--seed", std::to_string(c.seed), "--from",
                              std::to_string(b), "--to", std::to_string(runs), "--step",
                              std::to_string(batches)})) {
                e.code = 127;
                return;
            }
            e = batch.Wait(kTimeout * runs);
            std::istringstream in(batch.out());
            std::string kind;
            int i;
            while (in >> kind >> i) {
                std::string rest;
                std::getline(in, rest);
                if (i < 0 || i >= runs) continue;
                if (kind == "run")
                    results[static_cast<std::size_t>(i)].batchJson = rest.substr(1);
                else if (kind == "rss")
                    rss[static_cast<std::size_t>(b)].push_back(std::atol(rest.c_str()));
            }
        });
    for (auto& t : batchJobs) t.join();

    int crashes = 0, hangs = 0, differ = 0, batchDiffer = 0, shown = 0;
    std::vector<long> peaks;
    for (int i = 0; i < runs; ++i) {
        const Result& r = results[static_cast<std::size_t>(i)];
        const Level& level = levels[static_cast<std::size_t>(i) % levels.size()];
        const std::string what = level.name + " --taps \"" + ScriptFor(level, c.seed, i) + "\"";
        for (int k = 0; k < 2; ++k) {
            peaks.push_back(r.peak[k]);
            if (r.ended[k].timedOut)
                ++hangs;
            else if (!r.ended[k].Clean())
                ++crashes;
            if (!r.ended[k].Clean() && shown++ < 10)
                Say("tap runs: " + r.ended[k].Describe() + ": wakeup run " + what + " --headless");
        }
        if (r.json[0] != r.json[1]) {
            ++differ;
            if (shown++ < 10) Say("tap runs: the two runs differ: " + what);
        } else if (r.ended[0].Clean() && r.batchJson != r.json[0]) {
            ++batchDiffer;
            if (shown++ < 10)
                Say("tap runs: the long-lived process played it otherwise: " + what + "\n  " +
                    r.json[0] + "\n  " + r.batchJson);
        }
    }
    for (auto& e : batchEnded)
        if (!e.Clean()) {
            ++crashes;
            Say("tap runs: a long-lived batch process: " + e.Describe());
        }

    // Per-process peaks: the first and last thousand runs (both ends play every level alike).
    const std::size_t window = std::min<std::size_t>(2000, peaks.size() / 2);
    const double firstMedian =
        Median({peaks.begin(), peaks.begin() + static_cast<std::ptrdiff_t>(window)});
    const double lastMedian =
        Median({peaks.end() - static_cast<std::ptrdiff_t>(window), peaks.end()});
    const long maxPeak = peaks.empty() ? 0 : *std::max_element(peaks.begin(), peaks.end());
    // Long-lived processes: resident memory over the first and last tenth of each one's runs.
    double worstGrowth = 0, batchFirst = 0, batchLast = 0;
    long batchMax = 0;
    for (auto& samples : rss) {
        if (samples.size() < 10) continue;
        const std::size_t tenth = samples.size() / 10;
        const double a =
            Median({samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(tenth)});
        const double b =
            Median({samples.end() - static_cast<std::ptrdiff_t>(tenth), samples.end()});
        batchMax = std::max(batchMax, *std::max_element(samples.begin(), samples.end()));
        if (b - a >= worstGrowth) {
            worstGrowth = b - a;
            batchFirst = a;
            batchLast = b;
        }
    }
    Say("tap runs: per-process peak RSS: median of the first " + std::to_string(window / 2) +
        " runs " + MiB(firstMedian) + ", of the last " + std::to_string(window / 2) + " " +
        MiB(lastMedian) + ", highest " + MiB(static_cast<double>(maxPeak)));
    Say("tap runs: long-lived processes (" + std::to_string(batches) +
        ", every level in turn): resident " + MiB(batchFirst) + " over their first tenth, " +
        MiB(batchLast) + " over their last, highest " + MiB(static_cast<double>(batchMax)));

    // Flat: within 1 MiB (and 5 %) from the first runs to the last.
    auto flat = [](double a, double b) { return b - a <= std::max(1024.0, 0.05 * a); };
    const bool peaksFlat = flat(firstMedian, lastMedian);
    const bool batchFlat = flat(batchFirst, batchLast);
    char figure[200];
    std::snprintf(figure, sizeof figure, "%d runs x2, %d crashes, %d hangs, %d non-identical", runs,
                  crashes, hangs, differ);
    Row("random-tap runs", figure, std::to_string(runs) + " / 0 crashes / 0 non-identical",
        crashes == 0 && hangs == 0 && differ == 0);
    std::snprintf(figure, sizeof figure, "median %s first, %s last, max %s",
                  MiB(firstMedian).c_str(), MiB(lastMedian).c_str(),
                  MiB(static_cast<double>(maxPeak)).c_str());
    Row("random-tap runs: peak RSS per process", figure, "flat", peaksFlat);
    std::snprintf(figure, sizeof figure, "%s first tenth, %s last, max %s; %d results differ",
                  MiB(batchFirst).c_str(), MiB(batchLast).c_str(),
                  MiB(static_cast<double>(batchMax)).c_str(), batchDiffer);
    Row("random-tap runs: one process, level after level", figure, "flat / 0 differ",
        batchFlat && batchDiffer == 0);
    return crashes == 0 && hangs == 0 && differ == 0 && peaksFlat && batchFlat && batchDiffer == 0
               ? 0
               : 1;
}

}  // namespace soak
