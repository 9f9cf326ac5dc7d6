// The games service stand-in: the sign-in outcomes, completions on a later frame, the
// achievement list, the scores it keeps and its two panels.
#include "platform/sdk/games_platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/prefs/prefs.h"
#include "platform/sdk/games_panel.h"
#include "platform/ui/text.h"
#include "support/temp_dir.h"

namespace {

// Gives each test an engine with its own preferences file and a scene. Members are destroyed in
// reverse order, so the engine is gone before the folder that holds its file.
class GamesPlatformTest : public ::testing::Test {
  protected:
    GamesPlatformTest() {
        engine.prefs().Open(dir / "prefs.db");
        engine.CreateScene("Main");
    }
    // Runs before any member is destroyed, so the preferences are closed while their folder still
    // exists.
    ~GamesPlatformTest() override { engine.prefs().Close(); }

    // Can be called again to change the outcome. The delays fit the times the tests run: 0.6 or 1
    // second passes the normal delay of 0.5, but not the slow one of 5.
    wk::GamesPlatform& Games(wk::SignInOutcome outcome = wk::SignInOutcome::Succeeds) {
        wk::GamesSettings s;
        s.signIn = outcome;
        s.signInDelay = 0.5;
        s.slowDelay = 5;
        s.achievements = {{"id-1", "Pusher"}, {"id-2", "Miner"}};
        s.leaderboard = "board";
        wk::GamesPlatform& g = wk::GamesPlatform::Of(engine);
        g.SetSettings(s);
        return g;
    }
    // One second covers the 0.5 second delay set in Games(). A failed assertion here leaves only
    // this helper, and the test goes on.
    void SignedInNow(wk::GamesPlatform& g) {
        g.SignIn(nullptr);
        engine.RunFor(1);
        ASSERT_TRUE(g.SignedIn());
    }
    // Gives the visible rows as "name|value", in panel order. Empty slots and inactive rows are
    // left out, and without an open panel the list is empty.
    std::vector<std::string> PanelRows() {
        std::vector<std::string> out;
        wk::GameObject* panel = wk::GamesPlatform::Of(engine).panel();
        if (!panel) return out;
        for (auto& row : panel->GetComponent<wk::GamesPanel>()->rows)
            if (row && row->activeSelf())
                out.push_back(row->Find("Name")->GetComponent<wk::Text>()->text + "|" +
                              row->Find("Value")->GetComponent<wk::Text>()->text);
        return out;
    }

    wk::Log::Quiet quiet;
    testsupport::TempDir dir;
    wk::Engine engine;
};

TEST_F(GamesPlatformTest, SignInEndsAsTheSettingsSayOnALaterFrame) {
    // An empty optional means that the callback has not run yet, which is different from a sign-in
    // that ended with false.
    struct Case {
        wk::SignInOutcome outcome;
        std::optional<bool> afterDelay;  // the result once the normal delay is over, if any
        std::optional<bool> afterSlow;
    };
    const Case cases[] = {
        {wk::SignInOutcome::Succeeds, true, true},
        {wk::SignInOutcome::Fails, false, false},
        {wk::SignInOutcome::Cancelled, false, false},
        {wk::SignInOutcome::Slow, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.outcome));
        wk::Engine fresh;  // a new run: nobody signed in
        // The fixture's engine only supplies the settings here; the sign-in itself runs on
        // `fresh`.
        wk::GamesSettings s = Games(c.outcome).settings();
        wk::GamesPlatform& g = wk::GamesPlatform::Of(fresh);
        g.SetSettings(s);
        std::optional<bool> result;
        g.SignIn([&](bool ok) { result = ok; });
        fresh.Frame();
        EXPECT_FALSE(result.has_value());  // never at once
        fresh.RunFor(0.6);
        EXPECT_EQ(result, c.afterDelay);
        EXPECT_EQ(g.SignedIn(), c.afterDelay.value_or(false));
        // Brings the total above 5.6 seconds, past the slow delay of 5. The results that came
        // earlier must still stand.
        fresh.RunFor(5);
        EXPECT_EQ(result, c.afterSlow);
        EXPECT_EQ(g.SignedIn(), c.afterSlow.value_or(false));
    }
}

TEST_F(GamesPlatformTest, TheListAndThePanelsNeedASignIn) {
    wk::GamesPlatform& g = Games();
    std::optional<std::size_t> listed;
    // Without a sign-in the callback still runs, with an empty list. `listed` must therefore
    // become 0 and not stay unset.
    g.LoadAchievements([&](std::vector<wk::AchievementRecord> list) { listed = list.size(); });
    g.ShowAchievements();
    engine.RunFor(1);
    EXPECT_EQ(listed, 0u);
    EXPECT_EQ(g.panel(), nullptr);

    SignedInNow(g);
    std::vector<wk::AchievementRecord> records;
    g.LoadAchievements([&](std::vector<wk::AchievementRecord> list) { records = list; });
    engine.RunFor(1);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].id, "id-2");
    EXPECT_FALSE(records[1].completed);

    g.ShowAchievements();
    engine.Frame();
    EXPECT_EQ(PanelRows(), (std::vector<std::string>{"Pusher|0%", "Miner|0%"}));
    g.panel()->GetComponent<wk::GamesPanel>()->Close();
    // The panel is looked for only after another frame has run since Close().
    engine.Frame();
    EXPECT_EQ(g.panel(), nullptr);
}

TEST_F(GamesPlatformTest, TheBoardKeepsTheBestScoresAcrossRuns) {
    wk::GamesPlatform& g = Games();
    std::vector<bool> results;
    g.ReportScore(10, "board", [&](bool ok) { results.push_back(ok); });  // not signed in
    engine.RunFor(1);
    SignedInNow(g);
    // Ten scores go in out of order and all are reported as accepted, though the board keeps only
    // eight: 5 and 8 fall off the end.
    for (std::int64_t s : {40, 5, 90, 12, 33, 71, 8, 64, 27, 50})
        g.ReportScore(s, "board", [&](bool ok) { results.push_back(ok); });
    engine.RunFor(1);
    // One refused report before the sign-in and ten after it. The refused score of 10 must not
    // turn up on the board either.
    EXPECT_EQ(results.size(), 11u);
    EXPECT_FALSE(results[0]);
    EXPECT_EQ(std::count(results.begin(), results.end(), true), 10);

    // A later run reads them back; a damaged item is dropped, not the list.
    engine.prefs().SetString("games.board.board",
                             engine.prefs().GetString("games.board.board") + ",junk");
    // Closing and reopening makes the scores come from the file, with the damaged item now at the
    // end of the stored list.
    engine.prefs().Close();
    engine.prefs().Open(dir / "prefs.db");
    const std::vector<std::int64_t> best{90, 71, 64, 50, 40, 33, 27, 12};
    EXPECT_EQ(g.Scores("board"), best);

    g.ShowLeaderboard("");
    engine.Frame();
    std::vector<std::string> rows = PanelRows();
    ASSERT_EQ(rows.size(), best.size());
    EXPECT_EQ(rows.front(), "#1  You|90");
    EXPECT_EQ(rows.back(), "#8  You|12");
}

TEST(GamesSettings, OutcomeNames) {
    wk::SignInOutcome o{};
    EXPECT_TRUE(wk::GamesPlatform::ParseOutcome("cancelled", o));
    EXPECT_EQ(o, wk::SignInOutcome::Cancelled);
    EXPECT_TRUE(wk::GamesPlatform::ParseOutcome("slow", o));
    EXPECT_EQ(o, wk::SignInOutcome::Slow);
    // Names are matched with their case, so the enumerator's own spelling is refused.
    EXPECT_FALSE(wk::GamesPlatform::ParseOutcome("Succeeds", o));
    EXPECT_FALSE(wk::GamesPlatform::ParseOutcome("", o));
}

}  // namespace
