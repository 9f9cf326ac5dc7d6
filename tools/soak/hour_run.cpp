// The whole game headless for hours of virtual time: `wakeup run Preloader --headless` with its
// random player (taps on the level's objects, presses that go through menus, levels, restarts
// and wins) and a memory line every virtual minute. The growth reported is from the highest
// resident memory of the first ten minutes to the last sample.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "child.h"
#include "soak.h"

namespace soak {
namespace {

// Lines of `file` that hold `text`.
int Count(const std::filesystem::path& file, const std::string& text) {
    std::ifstream in(file);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) n += line.find(text) != std::string::npos;
    return n;
}

}  // namespace

int HourRun(const Common& c, double hours) {
    const auto dir = c.work / "hour";
    std::filesystem::remove_all(dir);
    const double seconds = hours * 3600;
    char length[32];
    std::snprintf(length, sizeof length, "%.0f", seconds);
    std::cerr << "hour run: wakeup run Preloader --headless --seconds " << length
              << " --random-play " << c.seed << " --sample-rss 60" << std::endl;
    Child game;
    Ended e;
    if (game.Start({c.wakeup, "run", "Preloader", "--headless", "--seconds", length,
                    "--random-play", std::to_string(c.seed), "--sample-rss", "60", "--data-dir",
                    dir.string()}))
        e = game.Wait(std::max(600.0, seconds));  // wall seconds; it runs far faster
    else
        e.code = 127;
    std::istringstream out(game.out());
    std::string line;
    std::vector<std::pair<double, long>> samples;  // virtual seconds, resident KiB
    std::string played;
    while (std::getline(out, line)) {
        double t;
        long rss, peak;
        if (std::sscanf(line.c_str(), "rss %lf %ld %ld", &t, &rss, &peak) == 3)
            samples.emplace_back(t, rss);
        else if (line.starts_with("random play: "))
            played = line.substr(13);
    }
    long first = 0, last = 0, most = 0;
    for (auto& [t, rss] : samples) {
        if (t <= 600) first = std::max(first, rss);
        most = std::max(most, rss);
    }
    if (!samples.empty()) last = samples.back().second;
    const long growth = last - first;
    // What was played: levels started (the analytics events) and results saved (the log).
    const int started = Count(dir / "events.jsonl", "_Start\"");
    const int saved = Count(dir / "wakeup.log", "Saved level ");
    std::cerr << "hour run: " << e.Describe() << " after " << e.seconds << " s wall; "
              << samples.size() << " samples; " << played << std::endl;
    for (std::size_t i = 0; i < samples.size(); i += std::max<std::size_t>(1, samples.size() / 12))
        std::cerr << "hour run:   " << samples[i].first / 60 << " min  " << samples[i].second
                  << " KiB" << std::endl;
    char figure[200];
    std::snprintf(figure, sizeof figure,
                  "%s; RSS %.1f MiB (first 10 min) -> %.1f MiB (at %.0f min), %+ld KiB, max "
                  "%.1f MiB; %d levels started, %d won; %s",
                  e.Describe().c_str(), first / 1024.0, last / 1024.0,
                  samples.empty() ? 0.0 : samples.back().first / 60, growth, most / 1024.0, started,
                  saved, played.c_str());
    // Flat: less than 1 MiB more than the first ten minutes needed.
    const bool met = e.Clean() && samples.size() >= 2 && growth < 1024;
    Row("virtual-time run (" + std::string(length) + " s)", figure, "exit 0 / growth flat", met);
    return met ? 0 : 1;
}

}  // namespace soak
