// soak: the long runs of `make soak`. Each subcommand runs one of them and prints its ROW lines
// (scripts/soak makes the table); the hidden ones are the children those runs start.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <thread>

#include "soak.h"

namespace soak {

// Tabs separate the fields and nothing escapes them, so no argument may hold a tab or a line
// break. The flush sends the row out at once even when stdout is a pipe and so block-buffered.
void Row(const std::string& part, const std::string& figure, const std::string& goal, bool met) {
    std::printf("ROW\t%s\t%s\t%s\t%s\n", part.c_str(), figure.c_str(), goal.c_str(),
                met ? "yes" : "no");
    std::fflush(stdout);
}

// Reads the tally's counters one by one, so the lanes must have been joined first. With a goal of
// 500, a tally of 500 kills, 0 losses and 1 crash is not met and returns 1, even when withCrashes
// is false and the figure leaves the crash out.
int KillRow(const std::string& part, const KillTally& t, int goal, const char* unsound,
            bool withCrashes) {
    const int losses = t.lost + t.mixed + t.broken;
    std::string figure = std::to_string(t.kills) + " kills, " + std::to_string(losses) +
                         " losses (" + std::to_string(t.lost) + " lost, " +
                         std::to_string(t.mixed) + " half-written, " + std::to_string(t.broken) +
                         " " + unsound + "), " + std::to_string(t.saves) + " saves";
    if (withCrashes) figure += ", " + std::to_string(t.crashes) + " crashes";
    const bool met = t.kills >= goal && losses == 0 && t.crashes == 0;
    Row(part, figure, std::to_string(goal) + " kills / 0 losses", met);
    return met ? 0 : 1;
}

}  // namespace soak

int main(int argc, char** argv) {
    CLI::App app{"Wake-Up Call soak runs: kills, random-tap runs, a long virtual-time run."};
    app.require_subcommand(1);
    soak::Common c;
    std::string work = "/tmp/wakeup-soak";
    // hardware_concurrency may return 0 when the count is unknown; that gives -1, raised here to
    // 1. With 8 threads the default is 7.
    c.jobs = std::max(1, static_cast<int>(std::thread::hardware_concurrency()) - 1);
    app.add_option("--wakeup", c.wakeup, "The game's executable (needed by every run)");
    app.add_option("--work", work, "Scratch folder")->capture_default_str();
    app.add_option("--jobs", c.jobs, "Parallel runs")->check(CLI::Range(1, 256));
    app.add_option("--seed", c.seed, "Seed of every random choice")->capture_default_str();

    // The three counting subcommands share this variable, as exactly one subcommand is accepted.
    int count = 0;
    double hours = 1;
    CLI::App* saves = app.add_subcommand("save-kills", "SIGKILLs of a process saving results");
    saves->add_option("count", count, "Kills")->required()->check(CLI::Range(1, 10000000));
    CLI::App* game = app.add_subcommand("game-kills", "SIGKILLs of the headless game");
    game->add_option("count", count, "Kills")->required()->check(CLI::Range(1, 10000000));
    CLI::App* taps = app.add_subcommand("tap-runs", "Random-tap runs of every level, twice");
    taps->add_option("count", count, "Runs")->required()->check(CLI::Range(1, 10000000));
    CLI::App* hour = app.add_subcommand("hour-run", "The game headless for hours of virtual time");
    hour->add_option("hours", hours, "Virtual hours")->required()->check(CLI::Range(0.01, 100.0));

    // The children.
    std::string file;
    int first = 1, from = 0, to = 0, step = 1;
    // An empty group name hides a subcommand from the help. Its arguments must stay in step with
    // the command line SaveKills and its lanes build.
    CLI::App* writer = app.add_subcommand("save-writer")->group("");
    writer->add_option("file", file)->required();
    writer->add_option("first", first)->required();
    CLI::App* batch = app.add_subcommand("tap-batch")->group("");
    batch->add_option("--from", from)->required();
    batch->add_option("--to", to)->required();
    // TapBatch adds the step to its index, so 0 would loop for ever. TapRuns passes its number of
    // batches, at most --jobs, hence the same upper limit.
    batch->add_option("--step", step)->required()->check(CLI::Range(1, 256));
    // Declared again because TapRuns puts --seed after the subcommand's name.
    batch->add_option("--seed", c.seed);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Prints the help or the error; asking for help gives 0, and every parse error becomes 1.
        return app.exit(e) == 0 ? 0 : 1;
    }
    // The children are dispatched before the checks below because they are started without
    // --wakeup.
    if (*writer) return soak::SaveWriter(file, first);
    if (*batch) return soak::TapBatch(c.seed, from, to, step);

    if (c.wakeup.empty()) {
        std::cerr << "soak: --wakeup names the game's executable\n";
        return 1;
    }
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        std::cerr << "soak: cannot find its own executable\n";
        return 1;
    }
    // readlink writes no terminating zero, so the length has to come from n.
    c.self.assign(self, static_cast<std::size_t>(n));
    // A bare name is taken from the current folder, not looked up in PATH.
    c.wakeup = std::filesystem::absolute(c.wakeup).string();
    c.work = std::filesystem::absolute(work);
    std::filesystem::create_directories(c.work);
    if (*saves) return soak::SaveKills(c, count);
    if (*game) return soak::GameKills(c, count);
    if (*taps) return soak::TapRuns(c, count);
    // Only hour-run is left by now.
    return soak::HourRun(c, hours);
}
