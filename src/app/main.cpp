// wakeup: the game in a window, single levels, headless runs and developer tools.
#include <CLI/CLI.hpp>
#include <string>
#include <utility>

#include "app/commands.h"

int main(int argc, char** argv) {
    CLI::App app{"Wake-Up Call: tap the scene, wake the monster."};
    app.require_subcommand(0, 1);
    app::CommonOptions common;
    app.add_option("--data-dir", common.dataDir, "Folder for saves and logs");
    app.add_flag("--fullscreen", common.fullscreen, "Start full screen");
    std::string level;
    app.add_option("--level", level, "Play one level on its own, e.g. Level_1_1");

    app::RunOptions run;
    CLI::App* runCmd = app.add_subcommand("run", "Load a scene by name and run it");
    runCmd->add_option("scene", run.scene, "Scene name, e.g. Demo or Level_1_1")->required();
    runCmd->add_flag("--headless", run.headless, "No window: step on a virtual clock");
    runCmd->add_option("--seconds", run.seconds, "Seconds of virtual time to run (headless)")
        ->check(CLI::PositiveNumber);
    runCmd->add_option("--scene-dir", run.sceneDirs, "Extra folder to look for scenes in");
    runCmd->add_option("--art-dir", run.artDirs, "Extra folder to look for pictures in");
    runCmd->add_option("--data-dir", common.dataDir, "Folder for saves and logs");
    runCmd->add_option("--taps", run.taps,
                       "Tap script for a level: \"TIME:OBJECT;TIME:X,Y\" (game seconds)");
    runCmd->add_flag("--fullscreen", common.fullscreen, "Start full screen");
    runCmd->add_option("--trace", run.trace,
                       "Headless level runs: print this object's position and velocity as it goes");
    // Hidden: a look at the window build from scripts (--screenshot-after SECONDS PATH).
    std::pair<double, std::string> screenshot{0, ""};
    runCmd->add_option("--screenshot-after", screenshot)->group("");

    app::SolveCommand solve;
    CLI::App* solveCmd = app.add_subcommand("solve", "Search tap sequences that win a level");
    solveCmd->add_option("level", solve.level, "Level name, e.g. Level_1_1")->required();
    solveCmd->add_option("--max-taps", solve.maxTaps, "Most taps in a script")
        ->check(CLI::Range(0, 6));
    solveCmd->add_option("--grid", solve.grid, "Seconds between candidate tap times")
        ->check(CLI::Range(0.05, 5.0));
    solveCmd->add_option("--threads", solve.threads, "Engines searching in parallel")
        ->check(CLI::Range(1, 64));
    solveCmd->add_option("--time-limit", solve.timeLimit, "Wall seconds for the search")
        ->check(CLI::PositiveNumber);

    app::ShotOptions shot;
    CLI::App* shotCmd =
        app.add_subcommand("shot", "Render a scene offscreen after some virtual time to a PNG");
    shotCmd->add_option("scene", shot.scene, "Scene name, e.g. Sandbox")->required();
    shotCmd->add_option("out", shot.out, "PNG file to write")->required();
    shotCmd->add_option("--seconds", shot.seconds, "Seconds of virtual time before the shot")
        ->check(CLI::NonNegativeNumber);
    shotCmd->add_option("--size", shot.size, "Picture size in pixels, WxH")->capture_default_str();
    shotCmd->add_option("--taps", shot.taps,
                        "Tap script played before the shot: \"TIME:OBJECT;TIME:X,Y\"");
    shotCmd->add_option("--scene-dir", shot.sceneDirs, "Extra folder to look for scenes in");
    shotCmd->add_option("--art-dir", shot.artDirs, "Extra folder to look for pictures in");
    shotCmd->add_option("--data-dir", common.dataDir, "Folder for saves and logs");

    CLI11_PARSE(app, argc, argv);
    app::ApplyCommon(common);
    if (*solveCmd) return app::Solve(solve);
    if (*runCmd) {
        run.tapsGiven = runCmd->count("--taps") > 0;
        if (run.headless && (run.tapsGiven || app::IsLevelName(run.scene)))
            return app::RunLevelScript(run);
        run.screenshotAfter = screenshot.first;
        run.screenshotPath = screenshot.second;
        return app::Run(run, common);
    }
    if (*shotCmd) return app::Shot(shot, common);
    if (!level.empty()) {
        app::RunOptions one;
        one.scene = level;
        return app::Run(one, common);
    }
    return app::PlayGame(common);
}
