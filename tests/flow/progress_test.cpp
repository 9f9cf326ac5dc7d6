#include "flow/progress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <barrier>
#include <climits>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/faulty_vfs.h"
#include "platform/prefs/prefs.h"
#include "support/kill_child.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using State = std::map<std::string, int>;  // every key of a store that holds only integers

std::string Key(int stage, const char* suffix, int level) {
    return "stage_" + std::to_string(stage) + suffix + std::to_string(level);
}

State Dump(const wk::Prefs& store) {
    State state;
    for (const std::string& key : store.Keys()) state[key] = store.GetInt(key);
    return state;
}

// What a first start leaves in the store, written out key by key.
State FirstStartSchema() {
    State s{{"started", 1}, {"rated", 0}, {"rated_s", 0}};
    for (int stage = 1; stage <= 4; ++stage)
        for (int level = 1; level <= 30; ++level) {
            s[Key(stage, "_openLevel", level)] = level == 1 ? 1 : 0;
            for (const char* suffix : {"_star1Level", "_star2Level", "_star3Level",
                                       "_bestScoreLevel", "_collectedCoinsLevel"})
                s[Key(stage, suffix, level)] = 0;
        }
    return s;
}

class ProgressTest : public ::testing::Test {
  protected:
    void SetUp() override {
        store = &wk::Prefs::OpenDefault(file);
        Progress::Init();
    }
    void TearDown() override {
        Progress::debugModeSource = savedDebugMode;
        wk::Prefs::CloseDefault();
    }

    wk::Log::Quiet quiet;
    testsupport::TempDir dir;
    fs::path file = dir / "prefs.db";
    wk::Prefs* store = nullptr;
    bool (*savedDebugMode)() = Progress::debugModeSource;
};

TEST_F(ProgressTest, FirstStartWritesTheSchemaAndASecondInitChangesNothing) {
    EXPECT_EQ(Dump(*store), FirstStartSchema());
    EXPECT_EQ(store->GetInt("stage_2_star3Level17"), 0);
    EXPECT_FALSE(store->HasKey("stage_1_coinsLevel1"));
    for (int stage = 0; stage <= 4; ++stage) EXPECT_EQ(Progress::TotalStars(stage), 0);
    EXPECT_EQ(Progress::TotalScore(), 0);
    for (int stage = 1; stage <= 4; ++stage) EXPECT_EQ(Progress::AvailableLevel(stage), 1);

    wk::Log::Capture capture;
    Progress::Init();
    EXPECT_EQ(Dump(*store), FirstStartSchema());
    EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(ProgressTest, FirstStartLogsOnce) {
    wk::Prefs::OpenDefault(dir / "fresh.db");
    wk::Log::Capture capture;
    Progress::Init();
    Progress::Init();
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"Init Start Progress"});
}

TEST_F(ProgressTest, StarsAreAddedNeverLost) {
    struct Step {
        int stage, level;
        std::array<int, 3> stars;
        std::array<int, 3> flagsAfter;
        int stageTotal, allTotal;
    };
    const Step steps[] = {
        {1, 5, {1, 1, 0}, {1, 1, 0}, 2, 2},
        {1, 5, {1, 0, 0}, {1, 1, 0}, 2, 2},  // a worse result keeps the second star
        {1, 5, {0, 0, 0}, {1, 1, 0}, 2, 2},
        {1, 5, {1, 1, 1}, {1, 1, 1}, 3, 3},
        {1, 6, {1, 0, 0}, {1, 0, 0}, 4, 4},
        {3, 30, {1, 1, 0}, {1, 1, 0}, 2, 6},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE("stage " + std::to_string(s.stage) + " level " + std::to_string(s.level));
        Progress::SaveLevel(s.stage, s.level, true, s.stars, 0, 0);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(Progress::LoadLevel(s.stage, s.level, "star" + std::to_string(k + 1)),
                      s.flagsAfter[static_cast<std::size_t>(k)]);
        EXPECT_EQ(Progress::TotalStars(s.stage), s.stageTotal);
        EXPECT_EQ(Progress::TotalStars(0), s.allTotal);
        EXPECT_EQ(Progress::LoadLevel(s.stage, s.level + 1, "open"), 1);
    }
    EXPECT_EQ(Progress::TotalStars(2), 0);
    // The star count survives a restart: Init rebuilds it from the records.
    Progress::Init();
    EXPECT_EQ(Progress::TotalStars(1), 4);
    EXPECT_EQ(Progress::TotalStars(0), 6);
}

// A save writes its own record and nothing else, under the record's exact keys.
TEST_F(ProgressTest, SaveLevelChangesExactlyItsRecord) {
    State expected = Dump(*store);
    Progress::SaveLevel(2, 7, true, {1, 1, 0}, 40, 5);
    expected["stage_2_openLevel8"] = 1;
    expected["stage_2_star1Level7"] = 1;
    expected["stage_2_star2Level7"] = 1;
    expected["stage_2_bestScoreLevel7"] = 40;
    expected["stage_2_coinsLevel7"] = 5;  // a key the first start does not write
    EXPECT_EQ(Dump(*store), expected);

    // A flag that is not 1 (here damaged to 2) is written over; best score and coins stay.
    store->SetInt("stage_2_star3Level7", 2);
    Progress::SaveLevel(2, 7, false, {0, 0, 0}, 39, 4);
    expected["stage_2_openLevel8"] = 0;
    expected["stage_2_star3Level7"] = 0;
    EXPECT_EQ(Dump(*store), expected);
    EXPECT_EQ(Dump(wk::Prefs(file)), expected);  // the file agrees
}

// The log says a result is saved only once it is in the file, with the stars the file then holds:
// what a run killed later may count on finding.
TEST_F(ProgressTest, ASaveIsLoggedOnceItIsInTheFile) {
    const std::string saved26 = "Saved level 2-6: stars 1 0 1";
    const std::string saved27 = "Saved level 2-7: stars 1 1 1";
    wk::Log::Capture capture;
    Progress::SaveLevel(2, 6, true, {1, 0, 1}, 0, 0);
    EXPECT_EQ(capture.Count(saved26), 1u);
    EXPECT_EQ(wk::Prefs(file).GetInt("stage_2_star3Level6"), 1);

    // The disk refuses the commit: the result lives on in memory, and nothing says it is saved.
    capture.Clear();
    {
        testsupport::FaultyVfs vfs;
        vfs.target = file.string();
        wk::Prefs::OpenDefault(file);  // through the failing file layer from here on
        vfs.writeFails = SQLITE_IOERR_WRITE;
        Progress::SaveLevel(2, 7, true, {1, 1, 1}, 0, 0);
        EXPECT_EQ(Progress::LoadLevel(2, 7, "star3"), 1);
        EXPECT_EQ(capture.Count(saved27), 0u);
        vfs.Heal();
        // The next save takes the waiting one to the file with it; the stars that are there
        // from before stay (a worse result keeps them).
        Progress::SaveLevel(2, 6, true, {0, 0, 0}, 0, 0);
        EXPECT_EQ(capture.Count(saved26), 1u);
        wk::Prefs::CloseDefault();  // before the file layer goes
    }
    EXPECT_EQ(wk::Prefs(file).GetInt("stage_2_star2Level7"), 1);
}

// The totals count levels 1 to 45 of stages 1 to 4, the open count levels 1 to 100; an open flag
// counts only when it is 1.
TEST_F(ProgressTest, TotalsAndOpenCountKeepToTheirLevelRanges) {
    const State extra{{"stage_3_star1Level45", 1},       {"stage_3_star2Level46", 1},
                      {"stage_3_star3Level0", 1},        {"stage_3_bestScoreLevel45", 10},
                      {"stage_3_bestScoreLevel46", 100}, {"stage_3_bestScoreLevel0", 1000},
                      {"stage_5_star1Level1", 1},        {"stage_5_bestScoreLevel1", 7},
                      {"stage_4_openLevel100", 1},       {"stage_4_openLevel101", 1},
                      {"stage_4_openLevel50", 2},        {"stage_4_openLevel0", 1}};
    for (const auto& [key, value] : extra) store->SetInt(key, value);
    Progress::Init();
    EXPECT_EQ(Progress::TotalStars(3), 1);
    EXPECT_EQ(Progress::TotalStars(0), 1);
    EXPECT_EQ(Progress::TotalScore(), 10);
    EXPECT_EQ(Progress::AvailableLevel(4), 2);  // levels 1 and 100
    EXPECT_EQ(Progress::AvailableLevel(3), 1);

    // The same ranges after a save, which rebuilds the totals its own way.
    Progress::SaveLevel(1, 2, true, {1, 0, 0}, 5, 0);
    EXPECT_EQ(Progress::TotalStars(0), 2);
    EXPECT_EQ(Progress::TotalScore(), 15);
}

// Engines on two threads, each with its store (in memory), keep their own records and totals.
TEST_F(ProgressTest, EnginesOnTwoThreadsKeepTheirOwnProgress) {
    std::barrier meet(2);
    std::array<std::string, 2> failures;
    auto play = [&](int who) {
        wk::Engine engine;
        Progress::Init();
        Progress::SaveLevel(1, 4, true, who == 0 ? std::array{1, 1, 1} : std::array{1, 0, 0},
                            10 + who, 0);
        meet.arrive_and_wait();  // both have saved before either reads
        const int stars = who == 0 ? 3 : 1;
        if (Progress::TotalStars(1) != stars || Progress::TotalStars(0) != stars ||
            Progress::TotalScore() != 10 + who ||
            Progress::LoadLevel(1, 4, "star3") != (who == 0) || Progress::AvailableLevel(1) != 2 ||
            wk::Prefs::Default().GetInt("stage_1_openLevel5") != 1)
            failures[static_cast<std::size_t>(who)] = "saw the other thread's progress";
    };
    std::thread first(play, 0), second(play, 1);
    first.join();
    second.join();
    EXPECT_EQ(failures[0], "");
    EXPECT_EQ(failures[1], "");
    // This thread's store and totals saw none of it.
    EXPECT_EQ(Dump(*store), FirstStartSchema());
    EXPECT_EQ(Progress::TotalStars(0), 0);
    EXPECT_EQ(Progress::TotalScore(), 0);
}

TEST_F(ProgressTest, SavingOpensTheNextLevelLevel31Included) {
    Progress::SaveLevel(2, 30, true, {1, 0, 0}, 0, 0);
    EXPECT_EQ(store->GetInt("stage_2_openLevel31"), 1);
    EXPECT_EQ(Progress::AvailableLevel(2), 2);  // level 1 and the unseen level 31

    Progress::SaveLevel(2, 1, true, {1, 0, 0}, 0, 0);
    EXPECT_EQ(Progress::AvailableLevel(2), 3);
    // open = false writes 0 over the next level's flag.
    Progress::SaveLevel(2, 1, false, {1, 0, 0}, 0, 0);
    EXPECT_EQ(Progress::LoadLevel(2, 2, "open"), 0);
    EXPECT_EQ(Progress::AvailableLevel(2), 2);
    EXPECT_EQ(Progress::AvailableLevel(1), 1);
}

TEST_F(ProgressTest, LoadLevelAnswers) {
    Progress::SaveLevel(1, 5, true, {1, 1, 0}, 7, 3);
    store->SetInt("stage_1_openLevel0", 0);
    struct Case {
        int stage, level;
        const char* value;
        int expected;
    } const cases[] = {
        {1, 0, "open", 1},  // level 0 is open whatever the store holds
        {4, 0, "open", 1},  {1, 5, "open", 0},   {1, 6, "open", 1},  {1, 1, "open", 1},
        {1, 5, "star1", 1}, {1, 5, "star2", 1},  {1, 5, "star3", 0}, {1, 5, "score", 7},
        {1, 5, "coins", 3}, {1, 5, "stars", 0},  {1, 5, "Score", 0}, {1, 5, "", 0},
        {1, 5, "open ", 0}, {9, 99, "star1", 0}, {1, 0, "score", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Progress::LoadLevel(c.stage, c.level, c.value), c.expected)
            << c.stage << " " << c.level << " \"" << c.value << "\"";
}

TEST_F(ProgressTest, BestScoreAndCoinsKeepTheMaximum) {
    struct Step {
        int score, coins, bestAfter, coinsAfter;
    } const steps[] = {{7, 3, 7, 3}, {0, 0, 7, 3}, {5, 4, 7, 4}, {9, 2, 9, 4}};
    for (const Step& s : steps) {
        Progress::SaveLevel(3, 12, true, {0, 0, 0}, s.score, s.coins);
        EXPECT_EQ(Progress::LoadLevel(3, 12, "score"), s.bestAfter);
        EXPECT_EQ(Progress::LoadLevel(3, 12, "coins"), s.coinsAfter);
        EXPECT_EQ(store->GetInt("stage_3_coinsLevel12"), s.coinsAfter);
        EXPECT_EQ(store->GetInt("stage_3_collectedCoinsLevel12"), 0);
    }
    Progress::SaveLevel(1, 1, true, {0, 0, 0}, 4, 0);
    EXPECT_EQ(Progress::TotalScore(), 13);
}

TEST_F(ProgressTest, TotalsNeverWrapAround) {
    Progress::SaveLevel(1, 1, true, {1, 1, 1}, INT_MAX, 0);
    Progress::SaveLevel(2, 1, true, {1, 1, 1}, INT_MAX, 0);
    EXPECT_EQ(Progress::TotalScore(), INT_MAX);
    store->SetInt("stage_1_star1Level2", INT_MAX);  // a damaged flag
    Progress::Init();
    EXPECT_EQ(Progress::TotalScore(), INT_MAX);
    EXPECT_EQ(Progress::TotalStars(1), INT_MAX);
    EXPECT_EQ(Progress::TotalStars(0), INT_MAX);
    for (int outOfRange : {-1, 5, INT_MIN, INT_MAX}) EXPECT_EQ(Progress::TotalStars(outOfRange), 0);
}

TEST_F(ProgressTest, OpenAllProgressOpensEveryLevelAndWipesStarsAndScores) {
    Progress::SaveLevel(1, 5, true, {1, 1, 1}, 40, 6);
    Progress::SaveLevel(4, 30, true, {1, 0, 0}, 12, 0);
    wk::Log::Capture capture;
    Progress::OpenAllProgress();
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"Open all levels"});
    for (int stage = 1; stage <= 4; ++stage)
        for (int level = 1; level <= 30; ++level) {
            EXPECT_EQ(Progress::LoadLevel(stage, level, "open"), 1);
            for (const char* v : {"star1", "star2", "star3", "score"})
                EXPECT_EQ(Progress::LoadLevel(stage, level, v), 0) << stage << " " << level << v;
        }
    EXPECT_EQ(Progress::AvailableLevel(4), 31);
    EXPECT_EQ(Progress::LoadLevel(1, 5, "coins"), 6);  // coins are not part of stage set-up
    // The totals are only rebuilt by Init and SaveLevel.
    EXPECT_EQ(Progress::TotalStars(0), 4);
    Progress::Init();
    EXPECT_EQ(Progress::TotalStars(0), 0);
    EXPECT_EQ(Progress::TotalScore(), 0);
}

TEST_F(ProgressTest, DebugModeOpensAllAfterTheTotals) {
    Progress::SaveLevel(2, 3, true, {1, 1, 0}, 5, 0);
    Progress::debugModeSource = [] { return true; };
    Progress::Init();
    EXPECT_EQ(Progress::AvailableLevel(2), 30);
    EXPECT_EQ(Progress::LoadLevel(2, 3, "star1"), 0);
    EXPECT_EQ(Progress::TotalStars(2), 2);  // counted before the wipe
    EXPECT_EQ(Progress::TotalScore(), 5);
}

TEST_F(ProgressTest, ClearRemovesEveryKeyAndStartsAgain) {
    Progress::SaveLevel(1, 5, true, {1, 1, 0}, 7, 3);
    Progress::Lang("VI");
    Progress::SetAward(2);
    Progress::SetCounter("Miner");
    Progress::Rated(true);
    for (const char* key : {"music", "sfx", "gdpr", "newItem", "bootup_promo"})
        store->SetInt(key, 1);
    store->SetString("rateTime", "2024-05-01 10:00:00");

    wk::Log::Capture capture;
    Progress::Clear();
    EXPECT_EQ(capture.Lines(),
              (std::vector<std::string>{"Progress Cleared", "Init Start Progress"}));
    EXPECT_EQ(Dump(*store), FirstStartSchema());
    EXPECT_EQ(Progress::TotalStars(0), 0);
    EXPECT_EQ(Progress::TotalScore(), 0);
    EXPECT_EQ(Progress::Lang(), "");

    wk::Prefs reopened(file);  // the file agrees
    EXPECT_EQ(Dump(reopened), FirstStartSchema());
}

TEST_F(ProgressTest, SettingsAwardsAndCounters) {
    EXPECT_FALSE(Progress::Rated());
    Progress::Rated(true);
    EXPECT_TRUE(Progress::Rated());
    EXPECT_EQ(store->GetInt("rated"), 1);
    Progress::Rated(false);
    EXPECT_EQ(store->GetInt("rated"), 0);
    store->SetInt("rated", 2);
    EXPECT_FALSE(Progress::Rated());

    Progress::RatedSkiped(-3);
    EXPECT_EQ(Progress::RatedSkiped(), -3);
    EXPECT_EQ(store->GetInt("rated_s"), -3);

    EXPECT_EQ(Progress::Lang(), "");
    Progress::Lang("ZH_CN");
    EXPECT_EQ(store->GetString("lang"), "ZH_CN");

    EXPECT_FALSE(Progress::GetAward(3));
    Progress::SetAward(3);
    EXPECT_TRUE(Progress::GetAward(3));
    EXPECT_EQ(store->GetInt("award3"), 1);
    EXPECT_FALSE(Progress::GetAward(30));

    for (int i = 0; i < 3; ++i) Progress::SetCounter("Collector1");
    EXPECT_EQ(Progress::GetCounter("Collector1"), 3);
    EXPECT_EQ(Progress::GetCounter("Collector2"), 0);
    store->SetInt("Champion", INT_MAX);
    Progress::SetCounter("Champion");
    EXPECT_EQ(Progress::GetCounter("Champion"), INT_MAX);
}

// --- Crash tests: a child process works on the store and is killed with SIGKILL. ---

struct Save {
    int stage, level;
    bool open;
    std::array<int, 3> stars;
    int bestScore, coins;
};

// Save number n is the same in the child and the parent. Scores and coins grow with n so most
// saves change several keys of a record.
Save SaveFor(int n) {
    std::uint64_t h = static_cast<std::uint64_t>(n) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    const int starCount = static_cast<int>(h % 4);
    return {static_cast<int>(1 + (h >> 4) % 4),
            static_cast<int>(1 + (h >> 8) % 30),
            (h >> 16) % 5 != 0,
            {starCount >= 1, starCount >= 2, starCount >= 3},
            static_cast<int>((h >> 24) % 300) + n,
            static_cast<int>((h >> 40) % 20) + n / 4};
}

// What a save does to the records, written out independently of Progress.
void Apply(State& s, const Save& v) {
    auto get = [&](const std::string& key) { return s.count(key) ? s[key] : 0; };
    s[Key(v.stage, "_openLevel", v.level + 1)] = v.open ? 1 : 0;
    const char* stars[] = {"_star1Level", "_star2Level", "_star3Level"};
    for (int k = 0; k < 3; ++k) {
        const std::string key = Key(v.stage, stars[k], v.level);
        if (get(key) != 1) s[key] = v.stars[static_cast<std::size_t>(k)];
    }
    const std::string score = Key(v.stage, "_bestScoreLevel", v.level);
    if (get(score) < v.bestScore) s[score] = v.bestScore;
    const std::string coins = Key(v.stage, "_coinsLevel", v.level);
    if (get(coins) < v.coins) s[coins] = v.coins;
}

// Stars of a stage and the summed best score, from the records themselves.
std::array<int, 5> TotalsOf(const State& s) {
    std::array<int, 5> totals{};
    for (int stage = 1; stage <= 4; ++stage)
        for (int level = 1; level <= 45; ++level) {
            for (const char* suffix : {"_star1Level", "_star2Level", "_star3Level"}) {
                auto it = s.find(Key(stage, suffix, level));
                if (it != s.end()) totals[static_cast<std::size_t>(stage - 1)] += it->second;
            }
            auto it = s.find(Key(stage, "_bestScoreLevel", level));
            if (it != s.end()) totals[4] += it->second;
        }
    return totals;
}

constexpr int kInitDone = -1;

// The child of the crash tests: opens the store, starts the game's progress, reports the totals
// Init rebuilt, then saves results from number first on, reporting each once it has returned.
void SavingChild(const fs::path& file, int first, int fd) {
    wk::Prefs::OpenDefault(file);
    Progress::Init();
    testsupport::Report(fd, kInitDone);
    for (int stage = 1; stage <= 4; ++stage) testsupport::Report(fd, Progress::TotalStars(stage));
    testsupport::Report(fd, Progress::TotalScore());
    for (int n = first;; ++n) {
        const Save v = SaveFor(n);
        Progress::SaveLevel(v.stage, v.level, v.open, v.stars, v.bestScore, v.coins);
        testsupport::Report(fd, n);
    }
}

TEST_F(ProgressTest, KilledSavesLeaveWholeRecordsAndTotalsThatMatch) {
    State model = Dump(*store);  // the first start, made in SetUp
    wk::Prefs::CloseDefault();   // the child must not share this process's connection
    fs::copy_file(file, dir / "scratch.db");
    const auto startUp =
        testsupport::TimeToFirstReport([&](int fd) { SavingChild(dir / "scratch.db", 1, fd); });
    // Some kills land while the child opens the store and runs Init, most while it saves.
    std::mt19937 rng(4242);
    std::uniform_int_distribution<long> delayUs(0, 2 * startUp.count() + 12000);

    // At least kRounds kills, and more (up to a bound) while a loaded machine has made too few
    // saves for the checks below to mean something.
    constexpr int kRounds = 220;
    constexpr int kMaxRounds = 4 * kRounds;
    int next = 1;
    int totalsChecked = 0;
    for (int round = 0; round < kRounds ||
                        (round < kMaxRounds && (next <= kRounds || totalsChecked <= kRounds / 3));
         ++round) {
        const int first = next;
        const auto reports = testsupport::RunAndKill([&](int fd) { SavingChild(file, first, fd); },
                                                     std::chrono::microseconds(delayUs(rng)));
        if (reports.size() >= 6) {
            ASSERT_EQ(reports[0], kInitDone);
            const std::array<int, 5> reported{reports[1], reports[2], reports[3], reports[4],
                                              reports[5]};
            ASSERT_EQ(reported, TotalsOf(model)) << "round " << round;
            ++totalsChecked;
            for (std::size_t i = 6; i < reports.size(); ++i) {
                ASSERT_EQ(reports[i], next);
                Apply(model, SaveFor(next++));
            }
        }

        // The save in flight at the kill is either all there or not there at all.
        State withInFlight = model;
        Apply(withInFlight, SaveFor(next));
        const State now = Dump(wk::Prefs(file));
        if (now == withInFlight) {
            model = std::move(withInFlight);
            ++next;
        } else {
            ASSERT_EQ(now, model) << "round " << round << ", save " << next;
        }
    }
    // Enough rounds got past Init, and enough saves were made, for the test to mean something.
    EXPECT_GT(totalsChecked, kRounds / 3);
    EXPECT_GT(next, kRounds);

    wk::Prefs::OpenDefault(file);
    Progress::Init();
    const auto totals = TotalsOf(model);
    for (int stage = 1; stage <= 4; ++stage)
        EXPECT_EQ(Progress::TotalStars(stage), totals[static_cast<std::size_t>(stage - 1)]);
    EXPECT_EQ(Progress::TotalScore(), totals[4]);
}

TEST_F(ProgressTest, KilledFirstStartLeavesNoHalfSchema) {
    wk::Prefs::CloseDefault();
    auto firstStart = [](const fs::path& fresh) {
        return [fresh](int fd) {
            wk::Prefs::OpenDefault(fresh);
            Progress::Init();
            testsupport::Report(fd, kInitDone);
            for (;;) pause();
        };
    };
    std::vector<std::chrono::microseconds> runs;
    for (int i = 0; i < 3; ++i)
        runs.push_back(testsupport::TimeToFirstReport(
            firstStart(dir / ("calibrate-" + std::to_string(i) + ".db"))));
    std::sort(runs.begin(), runs.end());
    // Delays around the time a first start takes: about half the kills come before its commit.
    std::mt19937 rng(99);
    std::uniform_int_distribution<long> delayUs(0, 2 * runs[1].count());

    int complete = 0, empty = 0;
    for (int round = 0; round < 60; ++round) {
        const fs::path fresh = dir / ("first-" + std::to_string(round) + ".db");
        const auto reports =
            testsupport::RunAndKill(firstStart(fresh), std::chrono::microseconds(delayUs(rng)));
        const State now = Dump(wk::Prefs(fresh));
        if (now.empty()) {
            ASSERT_TRUE(reports.empty()) << "round " << round;
            ++empty;
        } else {
            ASSERT_EQ(now, FirstStartSchema()) << "round " << round;
            ++complete;
        }
    }
    EXPECT_GT(complete, 0);
    EXPECT_GT(empty, 0);
}

}  // namespace
