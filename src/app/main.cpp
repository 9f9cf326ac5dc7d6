// wakeup: the game in a window, single levels, headless runs and developer tools.
#include <CLI/CLI.hpp>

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
    runCmd->add_option("--data-dir", common.dataDir, "Folder for saves and logs");
    runCmd->add_option("--taps", run.taps,
                       "Tap script for a level: \"TIME:OBJECT;TIME:X,Y\" (game seconds)");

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

    CLI11_PARSE(app, argc, argv);
    app::ApplyCommon(common);
    if (*solveCmd) return app::Solve(solve);
    if (*runCmd) {
        run.tapsGiven = runCmd->count("--taps") > 0;
        if (run.headless && (run.tapsGiven || app::IsLevelName(run.scene)))
            return app::RunLevelScript(run);
        return app::Run(run, common);
    }
    if (!level.empty()) {
        app::RunOptions one;
        one.scene = level;
        return app::Run(one, common);
    }
    return app::PlayGame(common);
}
