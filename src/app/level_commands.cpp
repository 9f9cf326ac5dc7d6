// Headless level runs with tap scripts, and the solver.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "app/commands.h"
#include "app/rss_sampler.h"
#include "app/scene_names.h"
#include "level/runner/level_file.h"
#include "level/runner/level_run.h"
#include "level/runner/solve_all.h"
#include "level/runner/solver.h"
#include "level/runner/solver_report.h"
#include "platform/core/atomic_file.h"
#include "platform/core/engine.h"
#include "platform/core/load_error.h"
#include "platform/physics/body.h"

namespace app {

namespace {

// Converts by iterator range, so an empty list gives an empty list of paths and the order of the
// folders is kept.
std::vector<std::filesystem::path> Folders(const std::vector<std::string>& dirs) {
    return {dirs.begin(), dirs.end()};
}

// False (said on stderr) when no level of that name is found in `dirs` or the engine's folders.
bool LevelExists(const std::string& level, const std::vector<std::string>& dirs) {
    // This engine only looks the name up and plays nothing. It gets the same folders, in the same
    // order, as the caller gives its LevelRunner.
    wk::Engine probe;
    for (auto& d : dirs) probe.AddSceneDir(d);
    return SceneFound(probe, level);
}

// Taps still to come when the run ended are not an error: where a run ends is known only by
// playing it (a win can come before the last tap of a script that wins anyway), and the result
// printed is still the truth. But they did not happen, so say so.
void NoteTapsNotMade(const RunResult& r, double seconds) {
    const auto& taps = r.taps.taps;
    // tapsMade serves as a count and as the index of the first tap not made, which holds only
    // while taps are made in script order. With 5 taps and 3 made, `late` holds the last two and
    // the line says "2 taps not made".
    if (r.tapsMade >= taps.size()) return;
    TapScript late;
    late.taps.assign(taps.begin() + static_cast<std::ptrdiff_t>(r.tapsMade), taps.end());
    char why[96];
    if (r.outcome == LevelOutcome::Kind::None)
        std::snprintf(why, sizeof why, "the run stopped at %.3f s (--seconds %g)", r.seconds,
                      seconds);
    else
        std::snprintf(why, sizeof why, "the level was %s at %.3f s",
                      r.outcome == LevelOutcome::Kind::Win ? "won" : "lost", r.seconds);
    std::cerr << "wakeup: " << late.taps.size() << " tap" << (late.taps.size() == 1 ? "" : "s")
              << " not made (" << late.ToText() << "): " << why << ", before their time\n";
}

}  // namespace

// The exit code tells whether the run took place, not how it ended: a lost or undecided level
// still returns 0. A script that does not parse, an unknown level, a missing tap target or a
// LoadError returns 1, with the reason on stderr and no JSON line on stdout.
int RunLevelScript(const RunOptions& o) {
    std::string error;
    auto script = TapScript::Parse(o.taps, error);
    if (!script) {
        std::cerr << "wakeup: bad tap script: " << error << "\n";
        return 1;
    }
    if (!LevelExists(o.scene, o.sceneDirs)) return 1;
    try {
        LevelRunner runner(o.scene, Folders(o.sceneDirs));
        if (std::string missing = runner.CheckTargets(*script); !missing.empty()) {
            std::cerr << "wakeup: " << missing << "\n";
            return 1;
        }
        std::function<void(wk::Engine&)> trace;
        if (!o.trace.empty())
            trace = [&o](wk::Engine& engine) {
                // One line for every sixth frame, those whose count is 0, 6, 12 and so on.
                if (engine.time().frameCount % 6 != 0) return;
                // Looked up by name again each time rather than kept as a pointer, since the
                // object may appear or vanish during the run; while it is absent nothing is
                // printed.
                wk::GameObject* g = engine.Find(o.trace);
                if (!g) return;
                wk::Vec2 p = g->Position(), v;
                if (auto* body = g->GetComponent<wk::Body>()) v = body->velocity();
                // The trace goes to stderr so that stdout holds the JSON result alone.
                std::fprintf(stderr, "%6.2f  pos %7.2f %7.2f  vel %7.2f %7.2f\n",
                             engine.time().time, p.x, p.y, v.x, v.y);
            };
        RunResult r = runner.Run(*script, o.seconds, trace);
        std::cout << r.ToJson() << std::endl;
        // The JSON line stays the first: a memory line, when asked for, only after it.
        RssSampler(o.sampleRss).Last(r.seconds);
        NoteTapsNotMade(r, o.seconds);
        return 0;
    } catch (const wk::LoadError& e) {
        std::cerr << "wakeup: " << e.what() << "\n";
        return 1;
    }
}

namespace {
// Stars are described for a win only. With stars 0 and 2 earned and a count of 2, the ending reads
// ", 2 stars [win - time]"; a dash keeps the place of a star not earned.
std::string Describe(const RunResult& r) {
    std::ostringstream s;
    s << r.OutcomeText() << " at " << r.seconds << " s (frame " << r.frame << ")";
    if (r.outcome == LevelOutcome::Kind::Win)
        s << ", " << r.StarCount() << " star" << (r.StarCount() == 1 ? "" : "s") << " ["
          << (r.stars[0] ? "win" : "-") << " " << (r.stars[1] ? "coffee" : "-") << " "
          << (r.stars[2] ? "time" : "-") << "]";
    return s.str();
}
}  // namespace

namespace {

// Seconds per level, applied by SolveEvery only; SolveOne leaves deeperTimeLimit at its default.
constexpr double kDeeperSecondsEach = 10;

int Threads(const SolveCommand& o) {
    if (o.threads > 0) return o.threads;
    // hardware_concurrency may return 0 when the count is not known, hence the floor of one
    // thread.
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

MeasureSettings Settings(const SolveCommand& o) {
    MeasureSettings s;
    s.grid = o.grid;
    s.maxTaps = o.maxTaps;
    // Never more than the taps searched at all: with --max-taps 1 this is at most 1, whatever
    // kMeasureWholeTaps is.
    s.wholeTaps = std::min(o.maxTaps, kMeasureWholeTaps);
    s.threads = Threads(o);
    s.timeLimit = o.timeLimit > 0 ? o.timeLimit : 120;
    return s;
}

// The stored measures are those of the one search the data tests repeat.
bool StandardSearch(const SolveCommand& o) {
    // The grid is a floating-point number, so it is compared within a tolerance; the tap count
    // must match exactly. Time limit and threads are not compared here: a search cut short is
    // turned away later, by Store.
    if (std::abs(o.grid - kMeasureGrid) < 1e-9 && o.maxTaps == kMeasureMaxTaps) return true;
    std::cerr << "wakeup: --store keeps the measures of the standard search (--grid "
              << kMeasureGrid << " --max-taps " << kMeasureMaxTaps << "), not of this one\n";
    return false;
}

// True when stored; otherwise says why on stderr.
bool Store(const wk::Engine& probe, const std::string& level, const LevelMeasures& m) {
    // Where a time limit cuts a search depends on the speed of the machine, so partial measures
    // could not be repeated and never reach the level file.
    if (!m.complete) {
        std::cerr << "wakeup: " << level
                  << ": measures not stored: the time limit cut the search short\n";
        return false;
    }
    std::string error;
    if (!StoreMeasures(probe.FindSceneFile(level), m.ToJson(), error)) {
        std::cerr << "wakeup: " << error << "\n";
        return false;
    }
    return true;
}

int SolveOne(const SolveCommand& o) {
    wk::Engine probe;
    for (auto& d : o.sceneDirs) probe.AddSceneDir(d);
    if (!SceneFound(probe, o.level)) return 1;
    try {
        LevelRunner runner(o.level, Folders(o.sceneDirs));
        MeasureSettings settings = Settings(o);
        settings.progress = [](const std::string& line) { std::cerr << line << std::endl; };
        SolveResult r;
        // One search gives both results: `m` is what can be stored, while `r` receives the runs
        // behind it, for the report below.
        LevelMeasures m = Measure(runner, settings, &r);
        std::cout << "level " << o.level << "\n";
        std::cout << "no taps: " << Describe(r.noTaps) << "\n";
        if (r.shortest)
            std::cout << "shortest win: " << r.shortest->taps.taps.size() << " tap(s) \""
                      << r.shortest->taps.ToText() << "\": " << Describe(*r.shortest) << "\n";
        else
            std::cout << "shortest win: none found\n";
        if (r.bestStars)
            std::cout << "best stars: \"" << r.bestStars->taps.ToText()
                      << "\": " << Describe(*r.bestStars) << "\n";
        std::cout << DescribeMeasures(m);
        std::cout << "searched " << r.runs << " runs; "
                  << (r.outOfTime ? "the time limit ran out before the search finished"
                                  : "the search finished within its limits")
                  << "\n";
        // Storing comes after the report, so the findings are printed even when the file cannot be
        // written and the command returns 1. A search that finds no win is not a failure in
        // itself.
        if (o.store) {
            if (!Store(probe, o.level, m)) return 1;
            std::cerr << "stored the measures in " << probe.FindSceneFile(o.level).string() << "\n";
        }
        return 0;
    } catch (const wk::LoadError& e) {
        std::cerr << "wakeup: " << e.what() << "\n";
        return 1;
    }
}

int SolveEvery(const SolveCommand& o) {
    wk::Engine probe;
    for (auto& d : o.sceneDirs) probe.AddSceneDir(d);
    // With folders given, their levels only: a designer's work in progress, a test's fixtures.
    auto wanted = [&](const std::string& name) {
        if (!IsLevelName(name)) return false;
        if (o.sceneDirs.empty()) return true;
        // The folder that counts is the one the lookup settles on, and only as the direct parent:
        // a level in a subfolder of a given folder is not taken.
        const auto folder = probe.FindSceneFile(name).parent_path();
        // With an error code, `equivalent` answers false for a folder that does not exist instead
        // of throwing. It compares the folders themselves, so "levels" and "./levels" match.
        std::error_code ec;
        for (auto& d : o.sceneDirs)
            if (std::filesystem::equivalent(folder, d, ec)) return true;
        return false;
    };
    std::vector<std::string> levels;
    for (auto& name : SceneNames(probe))
        if (wanted(name)) levels.push_back(name);
    if (levels.empty()) {
        std::cerr << "wakeup: no levels found\n";
        return 1;
    }
    SolveAllOptions all;
    all.settings = Settings(o);
    // A level whose stored script is long could spend the whole budget proving that nothing
    // shorter wins; past the counted taps each level gets this much, and says so if it ran out.
    all.settings.deeperTimeLimit = kDeeperSecondsEach;
    all.threads = Threads(o);
    // The budget for all levels together. all.settings.timeLimit was set apart by Settings, with
    // its own default of 120; a --time-limit given by the user goes into both.
    all.timeLimit = o.timeLimit > 0 ? o.timeLimit : 600;
    all.sceneDirs = Folders(o.sceneDirs);
    all.progress = [](const std::string& line) { std::cerr << line << std::endl; };
    // Cleared by a failed store or by a level without measures. The callback holds it by
    // reference, so it must outlive the SolveAll call.
    bool ok = true;
    if (o.store)
        all.onLevel = [&](const LevelReport& r) {
            if (r.measures && !Store(probe, r.level, *r.measures)) ok = false;
        };
    // No more threads than levels: 5 levels on 16 cores give 5. The empty list was turned away
    // above, so this cannot drop to 0.
    all.threads = std::min(all.threads, static_cast<int>(levels.size()));
    std::cerr << "solve --all: " << levels.size() << " levels on " << all.threads
              << " threads, grid " << o.grid << " s, up to " << o.maxTaps << " taps, "
              << all.timeLimit << " s at most\n";
    const std::vector<LevelReport> reports = SolveAll(levels, all);
    std::cout << MeasuresTable(reports);
    nlohmann::ordered_json doc = nlohmann::ordered_json::array();
    for (auto& r : reports) {
        // Seconds are rounded to one decimal: 12.34 becomes 123.4, then 123, then 12.3. The
        // ordered JSON type keeps the keys as inserted, level first.
        nlohmann::ordered_json row = {{"level", r.level},
                                      {"seconds", std::round(r.seconds * 10) / 10}};
        if (r.measures) {
            row["complete"] = r.measures->complete;
            row["measures"] = r.measures->ToJson();
        } else {
            // A level that failed still gets its row, with the error in place of the measures, and
            // makes the exit code 1. Incomplete measures alone do not, unless they were to be
            // stored.
            row["error"] = r.error;
            ok = false;
        }
        doc.push_back(row);
    }
    // Written even when some levels failed, so the others' results are kept.
    if (!o.json.empty()) {
        std::string why;
        if (!wk::WriteAtomically(o.json, doc.dump(1) + "\n", why)) {
            std::cerr << "wakeup: " << o.json << ": cannot be written: " << why << "\n";
            return 1;
        }
    }
    return ok ? 0 : 1;
}

}  // namespace

int Solve(const SolveCommand& o) {
    // Checked before any search starts, so that a long solve is not spent on measures that would
    // then be refused.
    if (o.store && !StandardSearch(o)) return 1;
    return o.all ? SolveEvery(o) : SolveOne(o);
}

}  // namespace app
