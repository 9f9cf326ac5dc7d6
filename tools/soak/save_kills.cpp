// Kills of a process saving level results through the game's progress store on a real file.
// The writer reports each save on stdout once SaveLevel has returned; after each SIGKILL the
// file must pass SQLite's integrity check and hold exactly every reported save, plus either all
// or none of the one in flight (so no record is half old and half new).
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "child.h"
#include "flow/progress.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "prefs_file.h"
#include "soak.h"

namespace soak {
namespace {

struct Save {
    int stage, level;
    bool open;
    std::array<int, 3> stars;
    int bestScore, coins;
};

// Save number n, the same in the writer and the checker. Score and coins grow with n, so every
// save changes at least two keys of its record, and the open flag of the next level flips.
Save SaveFor(int n) {
    std::uint64_t h = static_cast<std::uint64_t>(n) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    Save s;
    s.stage = static_cast<int>(1 + h % 4);
    s.level = static_cast<int>(1 + (h >> 8) % 30);
    s.open = n % 2 == 0;
    for (int k = 0; k < 3; ++k) s.stars[static_cast<std::size_t>(k)] = (h >> (20 + k)) & 1;
    s.bestScore = n;
    s.coins = 2 * n;
    return s;
}

// What SaveLevel does to the rows, written out on its own.
Rows Apply(Rows rows, const Save& v) {
    auto get = [&](const std::string& key) { return rows.count(key) ? rows[key] : 0; };
    rows[LevelKey(v.stage, "_openLevel", v.level + 1)] = v.open ? 1 : 0;
    const char* stars[] = {"_star1Level", "_star2Level", "_star3Level"};
    for (int k = 0; k < 3; ++k) {
        const std::string key = LevelKey(v.stage, stars[k], v.level);
        if (get(key) != 1) rows[key] = v.stars[static_cast<std::size_t>(k)];
    }
    const std::string score = LevelKey(v.stage, "_bestScoreLevel", v.level);
    if (get(score) < v.bestScore) rows[score] = v.bestScore;
    const std::string coins = LevelKey(v.stage, "_coinsLevel", v.level);
    if (get(coins) < v.coins) rows[coins] = v.coins;
    return rows;
}

}  // namespace

Rows FirstStartRows() {
    wk::Log::Quiet quiet;
    wk::Prefs::CloseDefault();
    wk::Prefs::Default().DeleteAll();
    Progress::Init();
    Rows rows;
    for (auto& key : wk::Prefs::Default().Keys()) rows[key] = wk::Prefs::Default().GetInt(key);
    return rows;
}

namespace {

void Say(const std::string& line) {
    static std::mutex m;
    std::lock_guard lock(m);
    std::cerr << line << std::endl;
}

void WriteLine(const std::string& line) {
    const std::string text = line + "\n";
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(1, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

struct Tally : KillTally {
    std::atomic<int> duringStart{0}, inFlightKept{0};
};

struct Window {
    double start = 0;  // seconds from the writer's start to its first report
    double saves = 0;  // to its forty-first
};

std::vector<std::string> Lines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) lines.push_back(line);
    // A line cut short by the kill was never reported.
    if (!out.empty() && out.back() != '\n' && !lines.empty()) lines.pop_back();
    return lines;
}

// One writer's file, killed again and again.
void Lane(const Common& c, int lane, int kills, const Rows& firstStart, const Window& window,
          Tally& tally) {
    const auto file = c.work / ("saves-" + std::to_string(lane) + ".db");
    std::filesystem::remove(file);
    std::filesystem::remove(file.string() + "-wal");
    std::filesystem::remove(file.string() + "-shm");
    std::mt19937_64 rng(c.seed * 1000 + static_cast<std::uint64_t>(lane));
    // One kill in four within the writer's start (opening the file, the first start's commit),
    // the others anywhere in about forty saves.
    std::uniform_real_distribution<double> early(0, 1.5 * window.start), late(0, window.saves);
    Rows model;  // what the file must hold: every save known to be there
    bool started = false;
    int next = 1;
    // Bounded: a writer that keeps ending by itself must not keep the run going for ever.
    for (int killed = 0, round = 0; killed < kills && round < 2 * kills + 10; ++round) {
        Child writer;
        if (!writer.Start({c.self, "save-writer", file.string(), std::to_string(next)})) {
            Say("save kills: cannot start the writer");
            ++tally.crashes;
            return;
        }
        const double at = round % 4 == 0 ? early(rng) : late(rng);
        const double t0 = Now();
        while (Now() - t0 < at) {
            writer.Drain();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        Ended ended;
        const bool wasKilled = writer.Kill(ended);
        ++tally.rounds;
        if (wasKilled) {
            ++killed;
            ++tally.kills;
        } else {
            ++tally.crashes;
            Say("save kills: the writer ended on its own: " + ended.Describe());
        }
        // The reports: "start" once Init has returned, then the number of each save made.
        std::vector<std::string> lines = Lines(writer.out());
        std::size_t i = 0;
        if (i < lines.size() && lines[i] == "start") {
            if (!started) model = firstStart;
            started = true;
            ++i;
        } else {
            ++tally.duringStart;  // opening the file, rolling its log in, the first start
        }
        for (; i < lines.size(); ++i) {
            if (lines[i] != std::to_string(next)) {
                Say("save kills: unexpected report \"" + lines[i] + "\"");
                ++tally.broken;
                break;
            }
            model = Apply(model, SaveFor(next++));
            ++tally.saves;
        }
        const FileState now = ReadPrefsFile(file);
        if (!now.sound) {
            Say("save kills: lane " + std::to_string(lane) + ": " + now.problem);
            ++tally.broken;
            return;  // nothing after this can be trusted
        }
        // The one in flight: the first start's schema, or save number next.
        const Rows withInFlight = started ? Apply(model, SaveFor(next)) : firstStart;
        if (now.rows == model) continue;
        if (now.rows == withInFlight) {
            if (!started) {
                started = true;
            } else {
                ++next;
                ++tally.inFlightKept;
            }
            model = withInFlight;
            continue;
        }
        // Neither: a reported save is missing, or the one in flight was cut in half.
        int missing = 0, half = 0;
        for (auto& [key, value] : withInFlight) {
            auto it = now.rows.find(key);
            const long long got = it == now.rows.end() ? 0 : it->second;
            auto was = model.find(key);
            const long long old = was == model.end() ? 0 : was->second;
            if (got == value) continue;
            if (got == old)
                ++half;
            else
                ++missing;
        }
        if (half > 0 && missing == 0)
            ++tally.mixed;
        else
            ++tally.lost;
        Say("save kills: lane " + std::to_string(lane) + ", kill " + std::to_string(killed) +
            ": the file holds neither the saves reported nor those and the next (" +
            std::to_string(half) + " keys old, " + std::to_string(missing) + " other)");
        return;
    }
}

}  // namespace

int SaveWriter(const std::filesystem::path& file, int first) {
    wk::Log::SetEchoToStderr(false);
    wk::Prefs::OpenDefault(file);
    Progress::Init();
    WriteLine("start");
    for (int n = first;; ++n) {
        const Save v = SaveFor(n);
        Progress::SaveLevel(v.stage, v.level, v.open, v.stars, v.bestScore, v.coins);
        WriteLine(std::to_string(n));
    }
}

int SaveKills(const Common& c, int kills) {
    const Rows firstStart = FirstStartRows();
    // How long the writer takes to open a new file and run the first start, and then to make
    // forty saves (the disk's pace: other work on it slows every commit down). The median of
    // three tries.
    std::vector<double> starts, saves;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const auto file = c.work / ("saves-calibrate-" + std::to_string(attempt) + ".db");
        std::filesystem::remove(file);
        Child writer;
        writer.Start({c.self, "save-writer", file.string(), "1"});
        const double t0 = Now();
        double start = 0;
        std::size_t reports = 0;
        while ((reports = Lines(writer.out()).size()) < 41 && Now() - t0 < 10) {
            if (reports > 0 && start == 0) start = Now() - t0;
            writer.Drain();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        starts.push_back(start);
        saves.push_back(Now() - t0);
        Ended ended;
        writer.Kill(ended);
    }
    std::sort(starts.begin(), starts.end());
    std::sort(saves.begin(), saves.end());
    const Window window{starts[1], saves[1]};
    Say("save kills: " + std::to_string(kills) + " kills on " + std::to_string(c.jobs) +
        " files; the writer's start took " + std::to_string(static_cast<int>(window.start * 1000)) +
        " ms, forty saves after it " + std::to_string(static_cast<int>(window.saves * 1000)) +
        " ms");
    Tally tally;
    std::vector<std::thread> lanes;
    const int jobs = std::max(1, std::min(c.jobs, kills));
    for (int lane = 0; lane < jobs; ++lane) {
        const int share = kills / jobs + (lane < kills % jobs ? 1 : 0);
        lanes.emplace_back([&, lane, share] { Lane(c, lane, share, firstStart, window, tally); });
    }
    for (auto& t : lanes) t.join();
    Say("save kills: " + std::to_string(tally.kills) + " kills, " + std::to_string(tally.saves) +
        " saves reported, " + std::to_string(tally.inFlightKept) +
        " saves in flight found whole, " + std::to_string(tally.duringStart) +
        " kills before the writer had opened the file and started");
    return KillRow("kills: level results (progress store)", tally, kills, "files unsound", false);
}

}  // namespace soak
