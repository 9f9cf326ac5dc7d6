// The remote configuration and analytics inside the game: the countdown's remote bonus, the
// level events of a start, a loss, a win and a skip, the rating prompt's events, and the events
// log of a run of the shipped game from the main menu through the win of its first level.
#include <gtest/gtest.h>

#include "flow/progress.h"
#include "level/runner/level_run.h"
#include "level/runner/outcome.h"
#include "menus/in_level_fixture.h"
#include "menus/main_scene_fixture.h"
#include "menus/rate_menu.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/sdk/events_log.h"
#include "services/analytics_manager.h"
#include "services/firebase_manager.h"
#include "support/remote_config_settings.h"

namespace {

// The analytics events of the log (the attribution service writes there too).
std::vector<std::string> EventNames(const std::filesystem::path& file) {
    // The file is read from its start at each call, so the names are cumulative: a test's later
    // lists still begin with the events of its earlier steps.
    std::vector<std::string> names;
    for (const wk::LoggedEvent& e : wk::ReadEvents(file))
        if (e.service == "analytics") names.push_back(e.name);
    return names;
}

class RemoteInLevel : public inleveltest::InLevelTest {
  protected:
    // Runs once the base fixture has built the engine and the directory, and before a test body
    // starts the game, so the settings are in place when the services start.
    RemoteInLevel() { testsupport::UseServiceSettings(engine, dir.Path()); }
    std::vector<std::string> Events() const { return EventNames(dir / "events.jsonl"); }
};

TEST_F(RemoteInLevel, EachRemoteFlagAddsTwoSecondsToTheCountdown) {
    struct Case {
        bool ab1, ab2;
        int seconds;  // a 5 s countdown in level 7: 2 bonus seconds of the level
    };
    // The level's 5 seconds and its own 2 bonus seconds give 7. One flag adds 2 for 9, whichever
    // flag it is, and both together add 4 for 11.
    for (Case c : {Case{false, false, 7}, Case{true, false, 9}, Case{false, true, 9},
                   Case{true, true, 11}}) {
        SCOPED_TRACE(testing::Message() << "ab1 " << c.ab1 << " ab2 " << c.ab2);
        // The game is started for the first case only. The later ones reuse it, which is sound
        // because both flags are set anew each time.
        if (!GameManager::instance) StartMain();
        FirebaseManager::instance->ab1 = c.ab1;
        FirebaseManager::instance->ab2 = c.ab2;
        EXPECT_EQ(Enter(7, inleveltest::TestLevel(false, 5)).currTimer, c.seconds);
    }
}

TEST_F(RemoteInLevel, LevelEventsOfAStartALossAndAWinIncludingTheTutorialsEnds) {
    // Level 1 opens the tutorial, so its start is followed by tutorial_begin.
    Enter(1);
    EXPECT_EQ(Events(), (std::vector<std::string>{"login", "Level_1_1_Start", "tutorial_begin"}));

    Universe& lost = Enter(10);
    // The loss is forced through the flag, and the next frame acts on it.
    lost.isLose = true;
    engine.Frame();
    // The loss is reported before the restart reloads the level.
    RunUntil(3, [&] { return Events().size() >= 6; });
    // Six events: three from level 1, then the start and loss of level 10 and the second start
    // made by its restart.
    EXPECT_EQ(Events(), (std::vector<std::string>{"login", "Level_1_1_Start", "tutorial_begin",
                                                  "Level_1_10_Start", "Level_1_10_Fail",
                                                  "Level_1_10_Start"}));
    Win(false, false);
    const std::vector<std::string> events = Events();
    // Only the two newest names are compared. At least six were logged before the win, so stepping
    // back two from the end stays inside the list.
    EXPECT_EQ(std::vector<std::string>(events.end() - 2, events.end()),
              (std::vector<std::string>{"Level_1_10_Finish", "tutorial_complete"}));
}

TEST_F(RemoteInLevel, ASkipWithNoStarAtStage2Level7ReportsASkipAndNoFinish) {
    StartMain();
    // The scene file has to exist before LoadLevel asks for it, and the stage is set first because
    // the level number alone does not name the scene.
    WriteScene(GameManager::LevelSceneName(2, 7), inleveltest::TestLevel(true, 5));
    GameManager& gm = *GameManager::instance;
    gm.currentStage = 2;
    gm.LoadLevel(7);
    Run(0.1);
    // Taps are enabled by hand, as only a tenth of a second of the level has been played.
    Universe::instance->canTap = true;
    gm.SkipLevel();
    Run(1.5);
    ASSERT_TRUE(WinMenu::Current()->onScene);
    // The whole list is compared, so a Level_2_7_Finish next to the skip would fail here even
    // though the win menu is shown.
    EXPECT_EQ(Events(), (std::vector<std::string>{"login", "Level_2_7_Start", "Level_2_7_Skip"}));
}

TEST_F(RemoteInLevel, TheFirstLevelsGateReadsTheRemoteValueElseTheShippedOne) {
    StartMain();
    // The manager exists but has received no value yet, so the shipped 3 applies.
    EXPECT_EQ(WinMenu::FirstTimeAdsInLevel(), 3);
    FirebaseManager::instance->firstTimeAdsInLevel = 7;
    EXPECT_EQ(WinMenu::FirstTimeAdsInLevel(), 7);
    // Set to 1 just before the manager is destroyed, so that the 3 expected below cannot be a
    // leftover: reading the old value would give 1.
    FirebaseManager::instance->firstTimeAdsInLevel = 1;
    engine.Destroy(&FirebaseManager::instance->gameObject());
    // The shared handle turns empty at once, with no frame run in between.
    EXPECT_FALSE(FirebaseManager::instance);
    EXPECT_EQ(WinMenu::FirstTimeAdsInLevel(), 3);
}

class RemoteMainScene : public screentest::MainSceneTest {};

TEST_F(RemoteMainScene, TheRatingPromptsEventsCarryTheLevel) {
    screentest::GameRun run(PrefsFile());
    AnalyticsManager::instance->verbose = true;
    // This number is what the events must carry as Level.
    GameManager::instance->currentLevel = 12;
    wk::Log::Capture log;
    // The menu manager holds the prompt as a general menu, so the RateMenu itself is fetched from
    // its object.
    RateMenu& rate = *run.Menus().rateMenu->gameObject().GetComponent<RateMenu>();
    rate.Show();
    ASSERT_TRUE(run.Press("RateMenu/BT_OK"));
    run.engine.SetAppPaused(true);
    // The clock moves while the game is paused, so the 70 seconds count as time spent away after
    // pressing OK. The return then adds the "OK Rated" event.
    run.engine.virtualClock()->Advance(70);
    run.engine.SetAppPaused(false);
    std::vector<std::string> sent;
    // The capture also holds other log lines. Searching backwards from position 0 matches only a
    // line that begins with the prefix.
    for (const std::string& line : log.Lines())
        if (line.rfind("Send Log: ", 0) == 0) sent.push_back(line);
    EXPECT_EQ(sent, (std::vector<std::string>{"Send Log: Rate Menu OK, {Level: 12}",
                                              "Send Log: Rate Menu CANCEL, {Level: 12}",
                                              "Send Log: Rate Menu OK Rated, {Level: 12}"}));

    // Not verbose: nothing at all.
    AnalyticsManager::instance->verbose = false;
    // Without clearing, the three lines sent above would still be in the capture and fail the loop
    // below.
    log.Clear();
    rate.Show();
    ASSERT_TRUE(run.Press("RateMenu/BT_Close"));
    for (const std::string& line : log.Lines()) EXPECT_NE(line.rfind("Send Log: ", 0), 0u);
}

// The shipped game from its main menu: consent, play, stage 1, level 1 won by its stored
// solution, on to level 2. The events log holds the run's events in order.
TEST_F(RemoteMainScene, ARunThroughTheWinOfLevel1LogsItsEventsInOrder) {
    wk::Engine engine;
    testsupport::UseServiceSettings(engine, dir.Path());
    engine.prefs().Open(PrefsFile());
    engine.LoadSceneFromJson("Main", wk::ReadJsonFile(wk::paths::Assets() / "scenes" / "Main.json"),
                             "Main.json", wk::LoadMode::Single);
    // Stops as soon as the condition holds. The condition is asked once more at the end, so
    // running out of time returns false.
    auto runUntil = [&](double seconds, const std::function<bool()>& done) {
        engine.RunFor(seconds, done);
        return done();
    };
    // A missing object, an object without a button and a refused press all give false, so a wrong
    // path fails the test instead of crashing it.
    auto press = [&](const std::string& path) {
        wk::GameObject* o = engine.Find("Canvas/" + path);
        wk::Button* b = o ? o->GetComponent<wk::Button>() : nullptr;
        return b && b->Press();
    };
    auto uncovered = [&] { return !MenuManager::instance->shutter->covered(); };
    // A menu counts as shown only when its handle is set, it is on the scene and the shutter no
    // longer covers it.
    auto shown = [&](const wk::Handle<Menu>& m) { return m && m->onScene && uncovered(); };
    // Taken after the scene is loaded, because the instance does not exist before that.
    MenuManager& menus = *MenuManager::instance;
    ASSERT_TRUE(runUntil(3, [&] { return shown(menus.gdprMenu); }));
    ASSERT_TRUE(press("GDPRMenu/BT_Ok"));
    // Waits for the consent screen to leave as well as for the main menu, so that Play is not
    // pressed beneath it.
    ASSERT_TRUE(runUntil(3, [&] { return shown(menus.mainMenu) && !menus.gdprMenu->onScene; }));
    ASSERT_TRUE(press("MainMenu/BT_Play"));
    ASSERT_TRUE(runUntil(3, [&] { return shown(menus.stageMenu); }));
    ASSERT_TRUE(press("StageMenu/Plates/Stage1"));
    ASSERT_TRUE(runUntil(3, [&] { return shown(menus.level1Menu); }));
    ASSERT_TRUE(press("Levels1/Plates/Plate1/Level1"));
    ASSERT_TRUE(runUntil(3, [&] { return engine.FindScene("Level_1_1") && uncovered(); }));

    // The level's stored winning taps, on the level's own clock.
    nlohmann::json level = wk::ReadJsonFile(wk::paths::Assets() / "levels" / "Level_1_1.json");
    std::string error;
    auto script = TapScript::Parse(level["meta"]["solution"].get<std::string>(), error);
    // On failure the parser returns nothing and the reason is in error.
    ASSERT_TRUE(script) << error;
    ScriptPlayer player(*script);
    bool won = false;
    // The listener writes to a local variable, so it is removed after the loop, before that
    // variable goes out of scope.
    SetOutcomeListener([&](const LevelOutcome& o) { won = o.kind == LevelOutcome::Kind::Win; });
    // Ends at the win, or after 1800 frames if the stored solution no longer wins.
    for (int frame = 0; frame < 30 * 60 && !won; ++frame) {
        // The player has to act before the frame that is to see its taps.
        ASSERT_TRUE(player.BeforeFrame(engine)) << player.error();
        engine.Frame();
    }
    SetOutcomeListener(nullptr);
    ASSERT_TRUE(won);
    wk::GameObject* next = engine.Find("Canvas/WinMenu/BT_Next");
    ASSERT_TRUE(next);
    // The button must be interactable too, since the menu can be on the scene before Next accepts
    // a press.
    ASSERT_TRUE(runUntil(10, [&] {
        auto* b = next->GetComponent<wk::Button>();
        return shown(menus.winMenu) && b->IsInteractable();
    }));
    ASSERT_TRUE(press("WinMenu/BT_Next"));
    ASSERT_TRUE(runUntil(5, [&] { return engine.FindScene("Level_1_2") && uncovered(); }));

    std::vector<std::string> names;
    for (const wk::LoggedEvent& e : wk::ReadEvents(dir / "events.jsonl")) {
        EXPECT_FALSE(e.time.empty());
        if (e.service == "analytics") names.push_back(e.name);
    }
    // No tutorial_complete appears here: it came with the win of level 10 in the test above. The
    // last start comes from pressing Next.
    EXPECT_EQ(names, (std::vector<std::string>{"login", "Level_1_1_Start", "tutorial_begin",
                                               "Level_1_1_Finish", "Level_1_2_Start"}));
    // The win must also have been stored as progress, for stage 1, level 1.
    EXPECT_GE(Progress::LoadLevel(1, 1, "star1"), 1);
}

}  // namespace
