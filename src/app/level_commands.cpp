// Headless level runs with tap scripts, and the solver.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "app/commands.h"
#include "app/scene_names.h"
#include "level/runner/level_run.h"
#include "level/runner/solver.h"
#include "platform/core/engine.h"
#include "platform/core/load_error.h"
#include "platform/physics/body.h"

namespace app {

namespace {

std::vector<std::filesystem::path> Folders(const std::vector<std::string>& dirs) {
    return {dirs.begin(), dirs.end()};
}

// False (said on stderr) when no level of that name is found in `dirs` or the engine's folders.
bool LevelExists(const std::string& level, const std::vector<std::string>& dirs) {
    wk::Engine probe;
    for (auto& d : dirs) probe.AddSceneDir(d);
    return SceneFound(probe, level);
}

// Taps still to come when the run ended are not an error: where a run ends is known only by
// playing it (a win can come before the last tap of a script that wins anyway), and the result
// printed is still the truth. But they did not happen, so say so.
void NoteTapsNotMade(const RunResult& r, double seconds) {
    const auto& taps = r.taps.taps;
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
                if (engine.time().frameCount % 6 != 0) return;
                wk::GameObject* g = engine.Find(o.trace);
                if (!g) return;
                wk::Vec2 p = g->Position(), v;
                if (auto* body = g->GetComponent<wk::Body>()) v = body->velocity();
                std::fprintf(stderr, "%6.2f  pos %7.2f %7.2f  vel %7.2f %7.2f\n",
                             engine.time().time, p.x, p.y, v.x, v.y);
            };
        RunResult r = runner.Run(*script, o.seconds, trace);
        std::cout << r.ToJson() << std::endl;
        NoteTapsNotMade(r, o.seconds);
        return 0;
    } catch (const wk::LoadError& e) {
        std::cerr << "wakeup: " << e.what() << "\n";
        return 1;
    }
}

namespace {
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

int Solve(const SolveCommand& o) {
    if (!LevelExists(o.level, o.sceneDirs)) return 1;
    try {
        LevelRunner runner(o.level, Folders(o.sceneDirs));
        SolveOptions opts;
        opts.maxTaps = o.maxTaps;
        opts.grid = o.grid;
        opts.threads = o.threads;
        opts.timeLimit = o.timeLimit;
        opts.progress = [](const std::string& line) { std::cerr << line << std::endl; };
        SolveResult r = ::Solve(runner, opts);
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
        std::cout << "searched " << r.runs << " runs; "
                  << (r.outOfTime ? "the time limit ran out before the search finished"
                                  : "the search finished within its limits")
                  << "\n";
        return 0;
    } catch (const wk::LoadError& e) {
        std::cerr << "wakeup: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace app
