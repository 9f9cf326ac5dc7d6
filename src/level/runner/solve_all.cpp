/*
 * Measures a list of levels on a pool of threads and formats the results as a text table. Workers
 * take the next index from a shared atomic counter, measure that level on their own thread and
 * write into its slot of the reports. The counter of finished levels and both callbacks are
 * guarded by one mutex.
 */
#include "level/runner/solve_all.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "platform/core/load_error.h"
#include "platform/core/log.h"

namespace {

using Clock = std::chrono::steady_clock;

// ">2": no win with up to two taps, and nothing proves how many more it takes.
std::string Fewest(const std::optional<int>& n, int searched) {
    return n ? std::to_string(*n) : ">" + std::to_string(searched);
}

}  // namespace

std::vector<LevelReport> SolveAll(const std::vector<std::string>& levels,
                                  const SolveAllOptions& o) {
    // Sized before the workers start and not resized while they run, so each can fill its own slot
    // without a lock.
    std::vector<LevelReport> reports(levels.size());
    const auto start = Clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    std::atomic<std::size_t> next{0};
    std::size_t finished = 0;
    std::mutex doneMutex;
    auto work = [&] {
        wk::Log::Quiet quiet;
        for (;;) {
            // Hands each index to one worker. The counter runs past the end, once per worker,
            // which is how they stop.
            const std::size_t i = next++;
            if (i >= levels.size()) return;
            LevelReport& r = reports[i];
            r.level = levels[i];
            const auto levelStart = Clock::now();
            const double left = o.timeLimit - elapsed();
            // With a limit of 600 s and 599.5 s gone, 0.5 s is left and the level is skipped. It
            // is still reported below, with an error and no measures.
            if (left < 1) {
                r.error = "not searched: the time limit ran out";
            } else {
                try {
                    LevelRunner runner(levels[i], o.sceneDirs);
                    MeasureSettings s = o.settings;
                    s.threads = 1;
                    // The level may use all that remains of the shared budget, not an equal part
                    // of it.
                    s.timeLimit = left;
                    s.progress = nullptr;
                    r.measures = Measure(runner, s);
                } catch (const wk::LoadError& e) {
                    r.error = e.what();
                }
            }
            r.seconds = std::chrono::duration<double>(Clock::now() - levelStart).count();
            // Taken after the level's time is noted, so waiting for the lock is not counted. The
            // callbacks run on worker threads with the lock held; a slow one holds up other
            // workers that finish.
            std::lock_guard lock(doneMutex);
            ++finished;
            if (o.onLevel) o.onLevel(r);
            if (o.progress) {
                char line[160];
                std::snprintf(line, sizeof line, "[%zu/%zu] %s: %s, %.1f s (%.0f s in all)",
                              finished, levels.size(), r.level.c_str(),
                              !r.measures            ? r.error.c_str()
                              : r.measures->complete ? "done"
                                                     : "cut short by the time limit",
                              r.seconds, elapsed());
                o.progress(line);
            }
        }
    };
    // The inner max keeps the upper bound at 1 or more, as clamp requires. Eight threads for three
    // levels give 3; an empty list gives one worker that returns at once.
    const int threads =
        std::clamp(o.threads, 1, static_cast<int>(std::max<std::size_t>(1, levels.size())));
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) pool.emplace_back(work);
    for (auto& t : pool) t.join();
    return reports;
}

std::string MeasuresTable(const std::vector<LevelReport>& reports) {
    std::string out = "level        win  3 stars  winning share  tap everything\n";
    for (const auto& r : reports) {
        char row[200];
        // Without measures the error text takes the place of the columns.
        if (!r.measures) {
            std::snprintf(row, sizeof row, "%-12s %s\n", r.level.c_str(), r.error.c_str());
        } else {
            const LevelMeasures& m = *r.measures;
            char share[32];
            std::snprintf(share, sizeof share, "%.1f%%", m.WinShare() * 100);
            std::string all = m.tapEverything;
            // Stars are shown only for a win, as in "win (2 stars)".
            if (all == "win")
                all += " (" + std::to_string(m.tapEverythingStars) +
                       (m.tapEverythingStars == 1 ? " star)" : " stars)");
            std::snprintf(row, sizeof row, "%-12s %3s  %7s  %13s  %s%s\n", r.level.c_str(),
                          Fewest(m.fewestTapsToWin, m.searchedTaps).c_str(),
                          Fewest(m.fewestTapsFor3Stars, m.searchedTaps).c_str(), share, all.c_str(),
                          m.complete ? "" : "  (search cut short)");
        }
        out += row;
    }
    return out;
}
