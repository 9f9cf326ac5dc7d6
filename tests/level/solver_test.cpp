// The solver's search: which winning scripts it reports.
#include "level/runner/solver.h"

#include "level/level_fixture.h"
#include "level/runner/level_run.h"

using namespace leveltest;

namespace {

// The clock rests on an ice block over the monster: a tap on the ice at any time wins.
json IceOverMonster() {
    json ice = Block("Ice", {0, 0}, {2, 0.5});
    ice["components"].push_back({{"type", "Ice"}, {"burst_fx", "TestBurst"}});
    return Scene({Camera(), Block("Floor", {0, -3}, {20, 1}), Monster({0, -2}, {3, 1.5}), ice,
                  Clock({0, 0.65f})});
}

TEST_F(LevelTest, SolverReportsTheEarliestOfEqualWins) {
    LevelRunner runner("Solvable", IceOverMonster());
    SolveOptions options;
    options.maxTaps = 1;
    options.grid = 0.5;
    options.horizon = 2;
    options.threads = 2;
    SolveResult r = Solve(runner, options);
    ASSERT_TRUE(r.shortest && r.bestStars);
    EXPECT_EQ(r.noTaps.OutcomeText(), "none");
    // Every tap time wins alike (one star: no coffee, no countdown): the first one is reported.
    EXPECT_EQ(r.shortest->taps.ToText(), "0:Ice");
    EXPECT_EQ(r.bestStars->taps.ToText(), "0:Ice");
    EXPECT_EQ(r.bestStars->StarCount(), 1);
    EXPECT_TRUE(r.complete);
}

}  // namespace
