// The solver's search: which winning scripts it reports.
#include "level/runner/solver.h"

#include "level/level_fixture.h"
#include "level/runner/level_run.h"
#include "level/runner/solver_report.h"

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

namespace {

// Every script of the grid is counted, played or not: the tap on the ice wins whenever it
// comes, and a second tap after it changes nothing, before the win or after it.
TEST_F(LevelTest, SolverCountsEveryScriptOfTheGrid) {
    LevelRunner runner("Solvable", IceOverMonster());
    SolveOptions options;
    options.maxTaps = 2;
    options.wholeTaps = 2;
    options.grid = 0.5;
    options.horizon = 2;  // tap times 0, 0.5, 1, 1.5, 2
    options.threads = 2;
    SolveResult r = Solve(runner, options);
    ASSERT_EQ(r.tallies.size(), 2u);
    EXPECT_EQ(r.tallies[0].scripts, 5);
    EXPECT_EQ(r.tallies[0].wins, 5);
    EXPECT_EQ(r.tallies[0].winsWithStars[1], 5);
    EXPECT_EQ(r.tallies[1].scripts, 10);  // two of five times, in order
    EXPECT_EQ(r.tallies[1].wins, 10);
    EXPECT_EQ(r.searchedTaps, 2);
    // The one-tap win is still the answer: a longer script never replaces it.
    ASSERT_TRUE(r.shortest);
    EXPECT_EQ(r.shortest->taps.ToText(), "0:Ice");
}

}  // namespace

namespace {

// The stored script settles the fewest taps when every shorter script was searched, and only
// then: a longer stored win is no proof that nothing shorter wins.
TEST_F(LevelTest, MeasuresTakeTheStoredScriptAsAWinOnlyJustPastTheSearch) {
    struct Case {
        const char* solution;
        int depth;  // taps searched
        std::string fewest;
    } cases[] = {
        {"0.3:Ice", 0, "1 0.3:Ice"},        // one tap past a search of none
        {"0.3:Ice;0.6:Ice", 0, "none"},     // two taps: one tap was not searched
        {"0.3:Ice;0.6:Ice", 1, "1 0:Ice"},  // the grid's shorter win
        {"", 0, "none"},
    };
    for (const auto& c : cases) {
        json level = IceOverMonster();
        level["meta"] = {{"solution", c.solution}};
        LevelRunner runner("Solvable", level);
        MeasureSettings settings;
        settings.maxTaps = c.depth;
        settings.wholeTaps = c.depth;
        LevelMeasures m = Measure(runner, settings);
        EXPECT_EQ(
            m.fewestTapsToWin ? std::to_string(*m.fewestTapsToWin) + " " + m.shortestWin : "none",
            c.fewest)
            << c.solution << " searched to " << c.depth;
        EXPECT_FALSE(m.fewestTapsFor3Stars);  // no coffee, no countdown
        EXPECT_EQ(m.tapEverything, "win");    // "0.5:Ice"
    }
}

}  // namespace

namespace {

// The deeper search has a budget of its own: spent, it ends the search but leaves what was
// counted standing.
TEST_F(LevelTest, DeeperSearchBudgetEndsOnlyTheDeeperSearch) {
    LevelRunner runner("Solvable", IceOverMonster());
    SolveOptions options;
    options.maxTaps = 3;  // no three stars to find: it would search on
    options.wholeTaps = 1;
    options.grid = 0.5;
    options.horizon = 2;
    options.deeperTimeLimit = 1e-9;
    SolveResult r = Solve(runner, options);
    EXPECT_TRUE(r.deeperCut);
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.searchedTaps, 1);
    ASSERT_EQ(r.tallies.size(), 1u);
    EXPECT_EQ(r.tallies[0].scripts, 5);
}

}  // namespace

namespace {

// Measures read back from a level file as they were written; a hand-edited or broken member is
// refused by name.
TEST(LevelMeasures, ReadBackAsWrittenAndRefuseWhatIsNot) {
    LevelMeasures m;
    m.horizon = 7;
    m.tappables = 3;
    m.searchedTaps = 2;
    m.tallies = {{21, 2, {0, 1, 1, 0}}, {189, 40, {0, 10, 20, 10}}};
    m.fewestTapsToWin = 1;
    m.shortestWin = "2:Ice";
    m.tapEverything = "lose";
    const nlohmann::json written = m.ToJson();
    std::string error;
    auto read = LevelMeasures::FromJson(written, error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(nlohmann::json(read->ToJson()), written);
    EXPECT_FALSE(read->fewestTapsFor3Stars);

    const struct {
        const char* pointer;
        nlohmann::json value;
        const char* says;
    } bad[] = {
        {"/grid", "1", "\"grid\""},
        {"/settle", -1, "\"settle\""},
        {"/maxTaps", 2.5, "\"maxTaps\""},
        {"/fewestTapsToWin", -1, "\"fewestTapsToWin\""},
        {"/shortestWin", 3, "\"shortestWin\""},
        {"/scripts", {21}, "same length"},
        {"/winsByStars/1/2", 1000, "\"winsByStars\" entry 2"},
        {"/winsByStars/0", {1, 1}, "\"winsByStars\" entry 1"},
        {"/winsByStars/0/1", "1", "\"winsByStars\" entry 1"},
        {"/scripts/0", -3, "\"scripts\" entry 1"},
    };
    for (const auto& b : bad) {
        nlohmann::json j = written;
        j[nlohmann::json::json_pointer(b.pointer)] = b.value;
        EXPECT_FALSE(LevelMeasures::FromJson(j, error)) << b.pointer;
        EXPECT_NE(error.find(b.says), std::string::npos) << b.pointer << ": " << error;
    }
    EXPECT_FALSE(LevelMeasures::FromJson(nlohmann::json::array(), error));
}

}  // namespace
