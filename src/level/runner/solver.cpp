#include "level/runner/solver.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

#include "platform/core/log.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Candidate {
    TapScript script;
    double prefixEnd;  // the game time at which the run of this script ended
    LevelOutcome::Kind kind = LevelOutcome::Kind::None;  // and how
    int stars = 0;
};

void Count(TapTally& tally, LevelOutcome::Kind kind, int stars, long scripts) {
    tally.scripts += scripts;
    if (kind != LevelOutcome::Kind::Win) return;
    tally.wins += scripts;
    tally.winsWithStars[std::clamp(stars, 0, 3)] += scripts;
}

// Taps after a win can still spoil it before the win's moment, and a later tap can add the
// coffee or the time: a win short of three stars is searched on.
bool SearchOn(const RunResult& r, bool whole) {
    return whole || r.outcome != LevelOutcome::Kind::Win || r.StarCount() < 3;
}

struct Evaluated {
    RunResult result;
    std::size_t index;
};

// More stars, then fewer taps; a tie keeps the one found first (the earlier taps).
bool Better(const RunResult& a, const RunResult& b) {
    if (a.StarCount() != b.StarCount()) return a.StarCount() > b.StarCount();
    return a.taps.taps.size() < b.taps.taps.size();
}

}  // namespace

SolveResult Solve(const LevelRunner& runner, const SolveOptions& o) {
    SolveResult out;
    const auto start = Clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    auto say = [&](const std::string& s) {
        if (o.progress) o.progress(s);
    };

    wk::Log::Quiet quiet;  // thousands of runs: their lines go to the log file only
    out.noTaps = runner.Run({}, o.runSeconds);
    out.runs = 1;
    if (out.noTaps.outcome == LevelOutcome::Kind::Win) {
        out.shortest = out.noTaps;
        out.bestStars = out.noTaps;
    }
    const std::vector<std::string> targets = runner.Tappables();
    double horizon = o.horizon > 0 ? o.horizon
                     : out.noTaps.outcome != LevelOutcome::Kind::None
                         ? std::min(out.noTaps.seconds, o.latestTap)
                         : o.latestTap;
    out.horizon = horizon;
    const double runFor =
        o.settleSeconds > 0 ? std::min(o.runSeconds, horizon + o.settleSeconds) : o.runSeconds;
    out.tappables = targets.size();
    std::vector<double> times;
    for (double t = 0; t <= horizon + 1e-9; t += o.grid)
        times.push_back(std::round(t * 1000) / 1000);
    say("solve " + runner.level() + ": " + std::to_string(targets.size()) + " tappable objects, " +
        std::to_string(times.size()) + " tap times, no taps: " + out.noTaps.OutcomeText());

    // Level k holds every script of k taps, times strictly increasing, whose k−1 prefix was
    // still undecided when the k-th tap comes.
    auto ended = [&](const RunResult& r) {
        return r.outcome == LevelOutcome::Kind::None ? runFor : r.seconds;
    };
    std::vector<Candidate> frontier = {
        {TapScript{}, ended(out.noTaps), out.noTaps.outcome, out.noTaps.StarCount()}};
    const int threads = std::max(1, o.threads);
    const int deepest = std::max(o.maxTaps, o.wholeTaps);
    double limit = o.timeLimit;
    bool stop = o.wholeTaps == 0 && out.bestStars && out.bestStars->StarCount() == 3;
    for (int k = 1; k <= deepest && !stop && !frontier.empty(); ++k) {
        if (k > o.wholeTaps && o.deeper && !o.deeper(k, out)) break;
        if (k == o.wholeTaps + 1 && o.deeperTimeLimit > 0)
            limit = std::min(limit, elapsed() + o.deeperTimeLimit);
        const bool whole = k <= o.wholeTaps;
        TapTally tally;
        std::vector<Candidate> level;
        for (const auto& c : frontier) {
            double after = c.script.taps.empty() ? -1 : c.script.taps.back().time;
            for (double t : times) {
                if (t <= after + 1e-9) continue;
                if (t >= c.prefixEnd) {  // a tap the run never makes: it ends as its prefix did
                    if (whole) Count(tally, c.kind, c.stars, static_cast<long>(targets.size()));
                    continue;
                }
                for (const auto& target : targets) {
                    Candidate next{c.script, 0};
                    next.script.taps.push_back({t, target, false, {}});
                    level.push_back(std::move(next));
                }
            }
        }
        say("  " + std::to_string(k) + " tap(s): " + std::to_string(level.size()) + " scripts");
        std::vector<RunResult> results(level.size());
        std::vector<char> done(level.size(), 0);
        std::atomic<std::size_t> nextIndex{0};
        std::atomic<bool> timeUp{false};
        std::mutex progressMutex;
        auto lastReport = Clock::now();
        auto work = [&] {
            wk::Log::Quiet workerQuiet;
            for (;;) {
                if (elapsed() > limit) {
                    timeUp = true;
                    return;
                }
                std::size_t i = nextIndex++;
                if (i >= level.size()) return;
                results[i] = runner.Run(level[i].script, runFor);
                done[i] = 1;
                std::lock_guard lock(progressMutex);
                if (Clock::now() - lastReport > std::chrono::seconds(2)) {
                    lastReport = Clock::now();
                    say("    " + std::to_string(std::min(i + 1, level.size())) + "/" +
                        std::to_string(level.size()) + " runs, " +
                        std::to_string(static_cast<int>(elapsed())) + " s");
                }
            }
        };
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t) pool.emplace_back(work);
        for (auto& th : pool) th.join();

        std::vector<Candidate> nextFrontier;
        for (std::size_t i = 0; i < level.size(); ++i) {
            if (!done[i]) continue;
            ++out.runs;
            const RunResult& r = results[i];
            Count(tally, r.outcome, r.StarCount(), 1);
            if (r.outcome == LevelOutcome::Kind::Win) {
                if (!out.shortest || r.taps.taps.size() < out.shortest->taps.taps.size())
                    out.shortest = r;
                if (!out.bestStars || Better(r, *out.bestStars)) out.bestStars = r;
            }
            if (SearchOn(r, k < o.wholeTaps))
                nextFrontier.push_back({level[i].script, ended(r), r.outcome, r.StarCount()});
        }
        if (timeUp) {
            (limit < o.timeLimit ? out.deeperCut : out.outOfTime) = true;
            break;
        }
        if (whole) out.tallies.push_back(tally);
        out.searchedTaps = k;
        frontier = std::move(nextFrontier);
        if (k >= o.wholeTaps && out.bestStars && out.bestStars->StarCount() == 3) stop = true;
    }
    // No grid time left for more taps: longer scripts end as their prefixes do.
    if (!out.outOfTime && frontier.empty()) out.searchedTaps = deepest;
    // The longer scripts of the count do not exist.
    while (!out.outOfTime && static_cast<int>(out.tallies.size()) < o.wholeTaps)
        out.tallies.emplace_back();
    out.complete = !out.outOfTime;
    return out;
}
