// Kills of the whole game played headless: each round starts `wakeup run Preloader --headless`
// on its lane's data folder with a script that goes through consent, play and the stage to the
// level the saves say is next, and wins it with the level's stored solution; the game is killed
// at a random moment of the run. The game says "Saved level S-L: stars A B C" in its log once a
// result is in the file. After each kill: the file passes SQLite's integrity check, holds the
// first start's records whole or not at all, the level's record wholly as it was or wholly as
// the win writes it, every other level as it was, and every save the log reported.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <regex>
#include <thread>
#include <vector>

#include "child.h"
#include "platform/core/paths.h"
#include "soak.h"

namespace soak {
namespace {

namespace fs = std::filesystem;

constexpr int kStages = 4, kLevels = 30;
constexpr std::array<int, kStages> kStarsToOpenStage = {0, 60, 120, 180};
constexpr const char* kStarKeys[3] = {"_star1Level", "_star2Level", "_star3Level"};
constexpr double kRunSeconds = 25;   // virtual: menus, the level and its win screen
constexpr double kNearSave = 0.004;  // wall seconds either side of the save moment

void Say(const std::string& line) {
    static std::mutex m;
    std::lock_guard lock(m);
    std::cerr << line << std::endl;
}

struct LevelId {
    int stage = 1, level = 1;
    std::string Name() const {
        return "Level_" + std::to_string(stage) + "_" + std::to_string(level);
    }
};

long long Get(const Rows& rows, const std::string& key) {
    auto it = rows.find(key);
    return it == rows.end() ? 0 : it->second;
}

// The level records only: what progress owns.
Rows StageRows(const Rows& rows) {
    Rows out;
    for (auto& [k, v] : rows)
        if (k.starts_with("stage_")) out[k] = v;
    return out;
}

// The rows a win of `id` with `stars` leaves (WinMenu saves no score and no coins).
Rows Win(Rows rows, const LevelId& id, const std::array<int, 3>& stars) {
    rows[LevelKey(id.stage, "_openLevel", id.level + 1)] = 1;
    for (int k = 0; k < 3; ++k) {
        const std::string key = LevelKey(id.stage, kStarKeys[k], id.level);
        if (Get(rows, key) != 1) rows[key] = stars[static_cast<std::size_t>(k)];
    }
    return rows;
}

struct Reported {
    LevelId id;
    std::array<int, 3> stars{};
};

// The "Saved level" lines of a stretch of the log.
std::vector<Reported> SavesIn(const std::string& log) {
    static const std::regex line(R"(Saved level (\d+)-(\d+): stars (\d) (\d) (\d))");
    std::vector<Reported> out;
    for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it) {
        // Only whole lines count: the one the kill cut short was never said.
        const auto after = static_cast<std::size_t>(it->position() + it->length());
        if (after >= log.size() || log[after] != '\n') continue;
        Reported r;
        r.id = {std::stoi((*it)[1]), std::stoi((*it)[2])};
        for (int k = 0; k < 3; ++k) r.stars[static_cast<std::size_t>(k)] = std::stoi((*it)[3 + k]);
        out.push_back(r);
    }
    return out;
}

std::string ReadFrom(const fs::path& file, std::uintmax_t offset) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return "";
    in.seekg(static_cast<std::streamoff>(offset));
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::uintmax_t SizeOf(const fs::path& file) {
    std::error_code ec;
    const auto n = fs::file_size(file, ec);
    return ec ? 0 : n;
}

std::string Script(const LevelId& id, const std::string& solution) {
    const int plate = id.level <= 15 ? 1 : 2;
    const std::string s = std::to_string(id.stage);
    // A consent screen already answered is hidden: its press is only noted.
    return "1:ui:Main/Canvas/GDPRMenu/BT_Ok;2:ui:Main/Canvas/MainMenu/BT_Play;3:ui:Main/Canvas/"
           "StageMenu/Plates/Stage" +
           s + ";4:ui:Main/Canvas/Levels" + s + "/Plates/Plate" + std::to_string(plate) + "/Level" +
           std::to_string(id.level) + ";" + solution;
}

// What an uncut run of a level does: the stars its win saves (none: not won) and how long it
// takes, measured once per level on a copy of the saves.
struct Uncut {
    std::optional<std::array<int, 3>> stars;
    double seconds = 0;
    double savedAt = -1;  // when the log said it was saved, from the start; -1: never
};

class Game {
  public:
    explicit Game(const Common& c) : c_(c) {
        for (int stage = 1; stage <= kStages; ++stage)
            for (int level = 1; level <= kLevels; ++level) {
                const LevelId id{stage, level};
                const auto file = wk::paths::Assets() / "levels" / (id.Name() + ".json");
                std::ifstream in(file);
                const auto doc = nlohmann::json::parse(in, nullptr, false);
                std::string solution;
                if (doc.is_object() && doc.contains("meta") && doc["meta"].contains("solution") &&
                    doc["meta"]["solution"].is_string())
                    solution = doc["meta"]["solution"].get<std::string>();
                solutions_[id.Name()] = solution;
            }
    }

    std::vector<std::string> Args(const LevelId& id, const fs::path& dir) const {
        return {c_.wakeup,    "run",
                "Preloader",  "--headless",
                "--seconds",  std::to_string(static_cast<int>(kRunSeconds)),
                "--data-dir", dir.string(),
                "--taps",     Script(id, solutions_.at(id.Name()))};
    }
    bool HasSolution(const LevelId& id) const { return !solutions_.at(id.Name()).empty(); }

    // Measured on a copy of `dir`'s saves the first time the level is asked for.
    Uncut Measure(const LevelId& id, const fs::path& dir, const fs::path& scratch) {
        {
            std::lock_guard lock(m_);
            if (auto it = uncut_.find(id.Name()); it != uncut_.end()) return it->second;
        }
        fs::remove_all(scratch);
        fs::create_directories(scratch);
        std::error_code ec;
        fs::copy_file(dir / "prefs.db", scratch / "prefs.db", ec);
        Child game;
        Uncut u;
        if (game.Start(Args(id, scratch))) {
            // The moment the save line appears: the log grows by it.
            const double t0 = Now();
            const auto log = scratch / "wakeup.log";
            std::uintmax_t seen = SizeOf(log);
            while (game.Running() && Now() - t0 < 120) {
                game.Drain();
                if (const auto size = SizeOf(log); size != seen) {
                    seen = size;
                    if (u.savedAt < 0 && ReadFrom(log, 0).find("Saved level ") != std::string::npos)
                        u.savedAt = Now() - t0;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
            const Ended e = game.Wait(120);
            u.seconds = e.seconds;
            for (auto& r : SavesIn(ReadFrom(scratch / "wakeup.log", 0)))
                if (r.id.stage == id.stage && r.id.level == id.level) u.stars = r.stars;
            if (!e.Clean()) Say("game kills: an uncut run of " + id.Name() + ": " + e.Describe());
        }
        std::lock_guard lock(m_);
        uncut_[id.Name()] = u;
        return u;
    }

  private:
    const Common& c_;
    std::map<std::string, std::string> solutions_;
    std::mutex m_;
    std::map<std::string, Uncut> uncut_;
};

// The next level to play: the first open one not yet won, in stage order; once all are won,
// any level, at random.
LevelId Next(const Rows& rows, std::mt19937_64& rng) {
    long long stars = 0;
    for (auto& [k, v] : rows)
        if (k.starts_with("stage_") && k.find("_star") != std::string::npos) stars += v;
    for (int stage = 1; stage <= kStages; ++stage) {
        if (stars < kStarsToOpenStage[static_cast<std::size_t>(stage - 1)]) break;
        for (int level = 1; level <= kLevels; ++level) {
            const bool open = level == 1 || Get(rows, LevelKey(stage, "_openLevel", level)) == 1;
            if (open && Get(rows, LevelKey(stage, "_star1Level", level)) != 1)
                return {stage, level};
        }
    }
    std::uniform_int_distribution<int> stage(1, kStages), level(1, kLevels);
    return {stage(rng), level(rng)};
}

struct Tally : KillTally {
    std::atomic<int> wins{0}, unsaid{0};
};

void Lane(const Common& c, Game& game, int lane, int kills, const Rows& firstStart, Tally& tally) {
    const fs::path dir = c.work / ("game-" + std::to_string(lane));
    const fs::path scratch = c.work / ("game-uncut-" + std::to_string(lane));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::mt19937_64 rng(c.seed * 7919 + static_cast<std::uint64_t>(lane));
    const std::string who = "game kills: lane " + std::to_string(lane);
    Rows old;  // the level records as the last check found them
    for (int killed = 0, round = 0; killed < kills && round < 4 * kills; ++round) {
        const LevelId id = Next(old, rng);
        if (!game.HasSolution(id)) {
            Say(who + ": " + id.Name() + " has no stored solution");
            ++tally.broken;
            return;
        }
        const Uncut uncut = game.Measure(id, dir, scratch);
        const std::uintmax_t logFrom = SizeOf(dir / "wakeup.log");
        Child run;
        if (!run.Start(game.Args(id, dir))) {
            Say(who + ": cannot start " + c.wakeup);
            ++tally.broken;
            return;
        }
        // Half the kills anywhere in the run, half within a few milliseconds of the moment an
        // uncut run saved (the commit itself), when it did.
        double at = std::uniform_real_distribution<double>(0, uncut.seconds)(rng);
        if (round % 2 == 1 && uncut.savedAt > 0)
            at = std::max(0.0, uncut.savedAt + std::uniform_real_distribution<double>(
                                                   -kNearSave, kNearSave)(rng));
        const double t0 = Now();
        while (Now() - t0 < at) std::this_thread::sleep_for(std::chrono::microseconds(200));
        Ended ended;
        ++tally.rounds;
        if (run.Kill(ended)) {
            ++killed;
            ++tally.kills;
        } else if (!ended.Clean()) {
            Say(who + ": " + id.Name() + ": the game ended by itself: " + ended.Describe());
            ++tally.crashes;
        }

        const FileState file = ReadPrefsFile(dir / "prefs.db");
        if (!file.sound) {
            Say(who + ": " + file.problem);
            ++tally.broken;
            return;
        }
        const Rows now = StageRows(file.rows);
        // Wholly old or wholly new: the first start's records (once), then the level's win.
        std::vector<Rows> bases = {old};
        if (old.empty()) bases.push_back(StageRows(firstStart));
        bool whole = false;
        for (auto& base : bases) {
            if (now == base) whole = true;
            if (uncut.stars && now == Win(base, id, *uncut.stars)) whole = true;
        }
        const std::vector<Reported> said = SavesIn(ReadFrom(dir / "wakeup.log", logFrom));
        tally.saves += static_cast<int>(said.size());
        int missing = 0;
        for (auto& r : said) {
            if (Get(now, LevelKey(r.id.stage, "_openLevel", r.id.level + 1)) != 1) ++missing;
            for (int k = 0; k < 3; ++k)
                if (r.stars[static_cast<std::size_t>(k)] == 1 &&
                    Get(now, LevelKey(r.id.stage, kStarKeys[k], r.id.level)) != 1)
                    ++missing;
        }
        if (Get(now, LevelKey(id.stage, "_star1Level", id.level)) == 1 &&
            Get(old, LevelKey(id.stage, "_star1Level", id.level)) != 1) {
            ++tally.wins;
            if (said.empty()) ++tally.unsaid;  // killed between the commit and its log line
        }
        if (missing > 0) {
            Say(who + ", round " + std::to_string(round) + " (" + id.Name() +
                "): a save the game reported is not in the file");
            ++tally.lost;
            return;
        }
        if (!whole) {
            Say(who + ", round " + std::to_string(round) + " (" + id.Name() +
                "): the level records are neither as they were nor as the win writes them");
            ++tally.mixed;
            return;
        }
        old = now;
    }
}

}  // namespace

int GameKills(const Common& c, int kills) {
    Game game(c);
    const Rows firstStart = FirstStartRows();
    const int jobs = std::max(1, std::min(c.jobs, kills));
    Say("game kills: " + std::to_string(kills) + " kills of the headless game on " +
        std::to_string(jobs) + " data folders");
    Tally tally;
    std::vector<std::thread> lanes;
    for (int lane = 0; lane < jobs; ++lane) {
        const int share = kills / jobs + (lane < kills % jobs ? 1 : 0);
        lanes.emplace_back([&, lane, share] { Lane(c, game, lane, share, firstStart, tally); });
    }
    for (auto& t : lanes) t.join();
    Say("game kills: " + std::to_string(tally.rounds) + " runs, " + std::to_string(tally.kills) +
        " killed, " + std::to_string(tally.wins) + " levels won for the first time, " +
        std::to_string(tally.saves) + " saves reported, " + std::to_string(tally.unsaid) +
        " found in the file whose log line the kill cut off");
    return KillRow("kills: whole headless game", tally, kills, "unsound", true);
}

}  // namespace soak
