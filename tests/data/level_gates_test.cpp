// Every shipped level is a puzzle, and its stored measures are the truth. Each level plays its
// whole one- and two-tap space on the measuring grid again (a test of its own, so ctest spreads
// the levels over the cores):
// - the measures stored in its file hold: the same counts, the same fewest taps (a fewest above
//   two is checked by its stored script and by no shorter win), the same "tap everything";
// - from the sixth level of a stage on, tapping everything does not win and fewer than a quarter
//   of the one- and two-tap scripts win. The first five of a stage teach, and may be easy.
#include <gtest/gtest.h>

#include <set>

#include "data/shipped_levels.h"
#include "level/runner/level_run.h"
#include "level/runner/solver_report.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/prefab.h"

namespace {

using leveldata::NumberOf;

constexpr double kMostWinningShare = 0.25;
// Under the sanitizers a search runs ten times slower: there they look for memory faults in the
// search of every fifth level, and the plain build checks every level.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kSearchEvery = 5;
#else
constexpr int kSearchEvery = 1;
#endif
constexpr int kFirstPuzzle = 6;  // of each stage

// Levels kept while their stage is being redone, which do not yet meet the puzzle gates (their
// measures must hold all the same). A listed level that meets them fails: take it off the list.
const std::set<std::string> kBeingRedone = {"Level_1_6", "Level_1_7",  "Level_1_8",
                                            "Level_1_9", "Level_1_10", "Level_1_11"};

std::string Counts(const TapTally& t) {
    return std::to_string(t.scripts) + " scripts, wins " + std::to_string(t.winsWithStars[1]) +
           "/" + std::to_string(t.winsWithStars[2]) + "/" + std::to_string(t.winsWithStars[3]) +
           " with 1/2/3 stars";
}

std::string Fewest(const std::optional<int>& n) {
    return n ? std::to_string(*n) : "none";
}

// The stored script of a fewest count above the searched depth: it has that many taps and wins
// (with three stars when `three`).
void ExpectWitness(const LevelRunner& runner, const std::string& what, int taps,
                   const std::string& text, bool three) {
    std::string error;
    auto script = TapScript::Parse(text, error);
    ASSERT_TRUE(script) << what << ": " << error;
    EXPECT_EQ(static_cast<int>(script->taps.size()), taps) << what << ": \"" << text << "\"";
    RunResult r = runner.Run(*script);
    EXPECT_EQ(r.OutcomeText(), "win") << what << ": " << r.ToJson();
    if (three) {
        EXPECT_EQ(r.StarCount(), 3) << what << ": " << r.ToJson();
    }
}

void ExpectFewest(const LevelRunner& runner, const char* what, const std::optional<int>& stored,
                  const std::string& storedScript, const std::optional<int>& derived, int searched,
                  bool three) {
    if (stored && *stored <= searched) {
        EXPECT_EQ(Fewest(derived), Fewest(stored)) << what;
        return;
    }
    // Above the depth searched here: no shorter win, and the stored script proves the count.
    if (derived) {
        EXPECT_EQ(Fewest(derived), Fewest(stored)) << what;
    }
    if (stored) ExpectWitness(runner, what, *stored, storedScript, three);
}

class LevelGates : public ::testing::TestWithParam<std::string> {};

TEST_P(LevelGates, StoredMeasuresHoldAndLaterLevelsAreNotWonByChance) {
    wk::Log::Quiet quiet;
    const std::string level = GetParam();
    const leveldata::LevelNumber number = NumberOf(level);
    if ((number.level - 1) % kSearchEvery != 0) GTEST_SKIP() << "searched in the plain build";
    LevelRunner runner(level);
    const nlohmann::json doc = wk::ReadJsonFile(wk::paths::Assets() / "levels" / (level + ".json"));
    const bool hasMeasures =
        doc.contains("meta") && doc["meta"].is_object() && doc["meta"].contains("measures");
    ASSERT_TRUE(hasMeasures) << "no measures stored: run wakeup solve " << level << " --store";
    std::string error;
    auto stored = LevelMeasures::FromJson(doc["meta"]["measures"], error);
    ASSERT_TRUE(stored) << error;
    ASSERT_EQ(stored->grid, kMeasureGrid)
        << "measured on another grid: run wakeup solve " << level << " --store";
    ASSERT_EQ(stored->wholeTaps, kMeasureWholeTaps);
    ASSERT_EQ(stored->settle, kMeasureSettleSeconds);

    MeasureSettings settings;
    settings.maxTaps = kMeasureWholeTaps;  // the deeper search is the tool's, not CI's
    settings.threads = 2;
    settings.timeLimit = 3600;
    const LevelMeasures derived = Measure(runner, settings);
    ASSERT_TRUE(derived.complete);

    // A change to the level shows here first: run wakeup solve LEVEL --store after it.
    EXPECT_EQ(derived.tappables, stored->tappables);
    EXPECT_EQ(derived.horizon, stored->horizon);
    ASSERT_EQ(derived.tallies.size(), stored->tallies.size());
    for (std::size_t k = 0; k < derived.tallies.size(); ++k)
        EXPECT_EQ(Counts(derived.tallies[k]), Counts(stored->tallies[k])) << k + 1 << " taps";
    EXPECT_EQ(derived.tapEverything, stored->tapEverything);
    EXPECT_EQ(derived.tapEverythingStars, stored->tapEverythingStars);
    ExpectFewest(runner, "fewest taps to win", stored->fewestTapsToWin, stored->shortestWin,
                 derived.fewestTapsToWin, kMeasureWholeTaps, false);
    ExpectFewest(runner, "fewest taps for 3 stars", stored->fewestTapsFor3Stars,
                 stored->threeStarWin, derived.fewestTapsFor3Stars, kMeasureWholeTaps, true);

    if (number.level < kFirstPuzzle) return;
    const bool puzzle = derived.tapEverything != "win" && derived.WinShare() < kMostWinningShare;
    if (kBeingRedone.count(level)) {
        EXPECT_FALSE(puzzle) << level << " meets the puzzle gates now: take it off kBeingRedone";
        GTEST_SKIP() << "being redone: tap everything " << derived.tapEverything
                     << ", winning share " << derived.WinShare();
    }
    EXPECT_NE(derived.tapEverything, "win") << "tapping everything in scene order wins";
    EXPECT_LT(derived.WinShare(), kMostWinningShare)
        << derived.Wins() << " of the " << derived.Scripts() << " one- and two-tap scripts win";
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelGates, ::testing::ValuesIn(leveldata::ShippedLevels()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(LevelGates);

}  // namespace
