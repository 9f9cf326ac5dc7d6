// wakeup: the game in a window, single levels, headless runs and developer tools.
#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>

#include "app/commands.h"
#include "app/manual_page.h"
#include "app/scene_names.h"
#include "level/runner/tap_script.h"
#include "platform/core/build_version.h"
#include "platform/core/paths.h"

namespace {

// Stream formatting drops trailing zeros, so 3600 reads "3600" and 0.05 reads "0.05";
// std::to_string would give "3600.000000". It keeps six significant digits, enough for the bounds
// written out as numbers below.
std::string Show(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// A finite number from `least` to `most`. CLI11's own ranges let nan through and print their
// bounds with 300 digits.
CLI::Validator Between(double least, double most, const std::string& unit) {
    // One text serves twice: in the error message, and as the validator's description, which CLI11
    // appends to the option's type name after a colon. The manual page cuts its range note from
    // there.
    const std::string range = Show(least) + " to " + Show(most) + unit;
    return CLI::Validator(
        [least, most, range](std::string& text) -> std::string {
            // strtod leaves `end` at the first character it did not use, so "5x" stops at the x
            // and is refused. Empty text needs its own test, since nothing is read and `end`
            // already stands on the terminator. So does nan, which is neither below `least` nor
            // above `most`.
            char* end = nullptr;
            double v = std::strtod(text.c_str(), &end);
            if (text.empty() || *end != '\0' || !std::isfinite(v) || v < least || v > most)
                return "expected a number from " + range + ", got \"" + text + "\"";
            return "";
        },
        range);
}

}  // namespace

// Options are bound to locals that parse() fills in, so those locals must live until it returns,
// and their values count only after it. From then on the first matching branch runs: manual page,
// solve, run, shot, --level, and last the whole game.
int main(int argc, char** argv) {
    CLI::App app{"Wake-Up Call: tap the scene, wake the monster."};
    // No command at all is allowed: that is how the whole game and --level are reached.
    app.require_subcommand(0, 1);
    app.set_version_flag("--version", std::string("wakeup ") + wk::BuildVersion(),
                         "Print the version and exit");
    // Hidden: the manual page, written from these definitions (the build makes wakeup.6 with it).
    bool manualPage = false;
    // An empty group keeps an option out of --help, and Shown() in manual_page.cpp tests for the
    // same thing.
    app.add_flag("--manual-page", manualPage)->group("");
    const CLI::Validator runLength = Between(0, kMaxRunSeconds, " s");
    const char* dataDirHelp =
        "Folder for saves and the log (default: $XDG_DATA_HOME/wakeup, else "
        "~/.local/share/wakeup)";
    const char* verboseHelp = "Also write the debug log to stderr (it always goes to the log)";
    // One object for the app and its commands: `wakeup --verbose run Demo` and `wakeup run Demo
    // --verbose` set the same field. An option that a command should accept after its name has to
    // be added there again.
    app::CommonOptions common;
    app.add_option("--data-dir", common.dataDir, dataDirHelp);
    app.add_flag("--fullscreen", common.fullscreen, "Start full screen");
    app.add_flag("--verbose", common.verbose, verboseHelp);
    const char* frameStatsHelp =
        "At exit, print one line on stdout: the work per frame up to its present and the time "
        "between presents (p50, p99, max), and the frames over 16.7 ms after the first";
    const char* quitAfterWinHelp =
        "Quit this many seconds after a level is won (frame timing of a whole level)";
    const char* tapsHelp =
        "Tap script: \"TIME:OBJECT;TIME:X,Y\" taps a level (game seconds since it started), "
        "\"TIME:ui:SCENE/PATH\" presses a button (seconds since the run began)";
    const char* quitAfterMenuHelp =
        "Quit once the first frame of the main menu is presented (start-up timing)";
    app.add_flag("--frame-stats", common.frameStats, frameStatsHelp);
    app.add_flag("--quit-after-main-menu", common.quitAfterMainMenu, quitAfterMenuHelp);
    app.add_option("--quit-after-win", common.quitAfterWin, quitAfterWinHelp)
        ->check(Between(0, 3600, " s"));
    const char* deepLinkHelp = "A deferred deep link handed to the attribution service";
    app.add_option("--deep-link", common.deepLink, deepLinkHelp);
    std::string level;
    app.add_option("--level", level,
                   "Play one level on its own, e.g. Level_1_1 (default: the whole game)");
    std::string taps;
    app.add_option("--taps", taps, tapsHelp);

    // `run` has its own tap string; the top-level `taps` is used only where no command was given.
    app::RunOptions run;
    CLI::App* runCmd = app.add_subcommand("run", "Load a scene by name and run it");
    runCmd->add_option("scene", run.scene, "Scene name, e.g. Demo or Level_1_1")->required();
    runCmd->add_flag("--headless", run.headless, "No window: step on a virtual clock");
    runCmd->add_option("--seconds", run.seconds, "Seconds of virtual time to run (headless)")
        ->check(runLength)
        ->capture_default_str();
    runCmd->add_option("--scene-dir", run.sceneDirs, "Extra folder to look for scenes in")
        ->check(CLI::ExistingDirectory);
    runCmd->add_option("--art-dir", run.artDirs, "Extra folder to look for pictures in")
        ->check(CLI::ExistingDirectory);
    runCmd->add_option("--data-dir", common.dataDir, dataDirHelp);
    runCmd->add_option("--taps", run.taps, tapsHelp);
    runCmd->add_flag("--fullscreen", common.fullscreen, "Start full screen");
    runCmd->add_flag("--verbose", common.verbose, verboseHelp);
    runCmd->add_flag("--frame-stats", common.frameStats, frameStatsHelp);
    runCmd->add_flag("--quit-after-main-menu", common.quitAfterMainMenu, quitAfterMenuHelp);
    runCmd->add_option("--quit-after-win", common.quitAfterWin, quitAfterWinHelp)
        ->check(Between(0, 3600, " s"));
    runCmd->add_option("--deep-link", common.deepLink, deepLinkHelp);
    runCmd->add_option("--trace", run.trace,
                       "Headless level runs: print this object's position and velocity as it goes");
    // Hidden: a look at the window build from scripts (--screenshot-after SECONDS PATH).
    std::pair<double, std::string> screenshot{0, ""};
    // A pair as target makes the option take two values in a row, first the seconds and then the
    // path.
    runCmd->add_option("--screenshot-after", screenshot)->group("");
    // Hidden, for the soak runs (scripts/soak): a random player, memory samples on stdout.
    std::uint64_t randomPlay = 0;
    // The Option is kept because its count tells a given 0 from no option at all; the number alone
    // could not.
    CLI::Option* randomPlayOption = runCmd->add_option("--random-play", randomPlay)->group("");
    runCmd->add_option("--sample-rss", run.sampleRss)->check(runLength)->group("");

    app::SolveCommand solve;
    CLI::App* solveCmd = app.add_subcommand("solve", "Search tap sequences that win a level");
    CLI::Option* solveLevel =
        solveCmd->add_option("level", solve.level, "Level name, e.g. Level_1_1");
    CLI::Option* solveAll =
        solveCmd->add_flag("--all", solve.all, "Every level, one table (levels on parallel cores)");
    // CLI11 refuses a level name together with --all. Giving neither passes the parser and is
    // caught after it.
    solveLevel->excludes(solveAll);
    solveCmd->add_flag("--store", solve.store,
                       "Write the measures into the level files (meta.measures)");
    solveCmd->add_option("--json", solve.json, "With --all: also write every level's measures here")
        ->needs(solveAll);
    solveCmd->add_option("--max-taps", solve.maxTaps, "Most taps in a script")
        ->check(CLI::Range(0, 6))
        ->capture_default_str();
    solveCmd->add_option("--grid", solve.grid, "Seconds between candidate tap times")
        ->check(Between(0.05, 5, " s"))
        ->capture_default_str();
    solveCmd
        ->add_option("--threads", solve.threads, "Engines searching in parallel (default: cores)")
        ->check(CLI::Range(1, 64));
    solveCmd
        ->add_option("--time-limit", solve.timeLimit,
                     "Wall seconds for the search (default: 120 for a level, 600 for --all)")
        ->check(Between(1, 86400, " s"));
    solveCmd
        ->add_option("--scene-dir", solve.sceneDirs,
                     "Extra folder to look for levels in (with --all: only its levels)")
        ->check(CLI::ExistingDirectory);
    solveCmd->add_option("--data-dir", common.dataDir, dataDirHelp);
    solveCmd->add_flag("--verbose", common.verbose, verboseHelp);

    app::ShotOptions shot;
    CLI::App* shotCmd =
        app.add_subcommand("shot", "Render a scene offscreen after some virtual time to a PNG");
    shotCmd->add_option("scene", shot.scene, "Scene name, e.g. Sandbox")->required();
    shotCmd->add_option("out", shot.out, "PNG file to write")->required();
    shotCmd->add_option("--seconds", shot.seconds, "Seconds of virtual time before the shot")
        ->check(runLength)
        ->capture_default_str();
    shotCmd->add_option("--size", shot.size, "Picture size in pixels, WxH")->capture_default_str();
    shotCmd->add_option(
        "--taps", shot.taps,
        "Script played before the shot: \"TIME:OBJECT;TIME:X,Y;TIME:ui:SCENE/PATH\"");
    shotCmd->add_option("--scene-dir", shot.sceneDirs, "Extra folder to look for scenes in")
        ->check(CLI::ExistingDirectory);
    shotCmd->add_option("--art-dir", shot.artDirs, "Extra folder to look for pictures in")
        ->check(CLI::ExistingDirectory);
    shotCmd->add_option("--data-dir", common.dataDir, dataDirHelp);
    shotCmd->add_flag("--verbose", common.verbose, verboseHelp);

    try {
        // --help and --version also leave by an exception, so the lines after this block run only
        // for a command line to be carried out. app.exit prints the text and returns CLI11's own
        // code, such as 105 for a failed check, which becomes 1 here.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help is a "parse error" that exits 0; every bad command line exits 1.
        return app.exit(e) == 0 ? 0 : 1;
    }
    // Comes before the asset check and ApplyCommon: the build can make the page without the game's
    // data, and no log file is set up.
    if (manualPage) {
        std::cout << app::ManualPage(app, wk::BuildVersion());
        return 0;
    }
    if (!wk::paths::AssetsFound()) {
        std::cerr << "wakeup: cannot find the game's data (looked in " << wk::paths::Assets()
                  << "); set WAKEUP_ASSETS to the data folder\n";
        return 1;
    }
    // Sets the data folder first and the log inside it, so it has to run before a command opens
    // the saves or writes to the log.
    app::ApplyCommon(common);
    if (*solveCmd) {
        if (solve.level.empty() && !solve.all) {
            std::cerr << "wakeup solve: name a level, or --all\n";
            return 1;
        }
        return app::Solve(solve);
    }
    if (*runCmd) {
        // A level alone reports its outcome; any other scene plays the game around the levels.
        if (run.headless && app::IsLevelName(run.scene)) return app::RunLevelScript(run);
        // A headless level has returned by now, so these three settings reach only Run().
        // randomPlay is set only when the option was given, since PlayScript starts the random
        // player whenever it holds a value, 0 included.
        if (randomPlayOption->count() > 0) run.randomPlay = randomPlay;
        run.screenshotAfter = screenshot.first;
        run.screenshotPath = screenshot.second;
        return app::Run(run, common);
    }
    if (*shotCmd) return app::Shot(shot, common);
    // Only reached without a command. The fresh RunOptions takes over just the scene and the taps;
    // a name with no scene file is reported by SceneFound() inside Run().
    if (!level.empty()) {
        app::RunOptions one;
        one.scene = level;
        one.taps = taps;
        return app::Run(one, common);
    }
    return app::PlayGame(common, taps);
}
