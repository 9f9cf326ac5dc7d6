// Every shipped level is proven winnable: its stored script wins with three stars, the same way
// every time, and the level is not won by waiting.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/shipped_levels.h"
#include "level/runner/level_run.h"
#include "level/runner/solver.h"
#include "platform/core/log.h"

namespace {

using leveldata::ShippedLevels;

class ShippedLevel : public ::testing::TestWithParam<std::string> {};

TEST_P(ShippedLevel, StoredScriptWinsThreeStarsTheSameWayTwiceAndWaitingDoesNot) {
    wk::Log::Quiet quiet;
    LevelRunner runner(GetParam());
    const std::string solution = runner.StoredSolution();
    ASSERT_FALSE(solution.empty()) << "no stored solution in " << GetParam();
    std::string error;
    auto script = TapScript::Parse(solution, error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(runner.CheckTargets(*script), "");

    RunResult first = runner.Run(*script);
    RunResult second = runner.Run(*script);
    EXPECT_EQ(first.OutcomeText(), "win") << first.ToJson();
    EXPECT_EQ(first.StarCount(), 3) << first.ToJson();
    EXPECT_EQ(first.frame, second.frame);
    EXPECT_EQ(first.ToJson(), second.ToJson());

    RunResult idle = runner.Run({});
    EXPECT_NE(idle.OutcomeText(), "win") << "won with no taps: " << idle.ToJson();
}

// The solver's two answers agree whenever the quickest win already earns the most stars: among
// scripts that tie, both keep the one found first (the earliest taps).
TEST_P(ShippedLevel, SolverKeepsTheEarliestOfEqualScripts) {
    LevelRunner runner(GetParam());
    SolveOptions options;
    options.maxTaps = 1;
    options.grid = 1;
    options.threads = 2;
    SolveResult r = Solve(runner, options);
    if (!r.shortest || !r.bestStars || r.shortest->StarCount() != r.bestStars->StarCount())
        GTEST_SKIP() << "no one-tap win that ties on stars";
    EXPECT_EQ(r.shortest->taps.ToText(), r.bestStars->taps.ToText());
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevel, ::testing::ValuesIn(ShippedLevels()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ShippedLevel);

}  // namespace
