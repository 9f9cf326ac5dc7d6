// The game manager on the main scene, headless on the virtual clock: levels loaded, restarted,
// advanced and left behind the shutter, the stage exit after level 30, and its start.
#include "flow/game_manager.h"

#include <gtest/gtest.h>

#include "flow/flow_fixture.h"
#include "flow/progress.h"
#include "level/level_context.h"
#include "level/runner/level_run.h"
#include "level/runner/outcome.h"
#include "platform/render/camera.h"
#include "sound/sound_manager.h"

namespace flowtest {
namespace {

// A level's stored winning script, its times counted from `start` (game time).
TapScript StoredSolution(const std::string& level, double start) {
    json doc = wk::ReadJsonFile(wk::paths::Assets() / "levels" / (level + ".json"));
    std::string error;
    auto script = TapScript::Parse(doc["meta"]["solution"].get<std::string>(), error);
    EXPECT_TRUE(script) << error;
    for (auto& t : script->taps) t.time += start;
    return *script;
}

class GameManagerTest : public FlowTest {
  protected:
    ~GameManagerTest() override { SetOutcomeListener(nullptr); }

    // The shutter is down and the level's controller is live.
    bool LevelShown(const std::string& scene) {
        return ScenesNamed(scene) == 1 && Universe::instance && !TheShutter().covered();
    }
    // Runs a transition to `scene`, checking every frame that no two level scenes are loaded
    // and that the old one goes while the shutter fully covers the screen.
    // `whenGone` runs at the first frame the old level is gone.
    void RunTransitionTo(const std::string& from, const std::string& to,
                         const std::function<void()>& whenGone = nullptr) {
        SCOPED_TRACE(from + " -> " + to);
        wk::Handle<Universe> before = Universe::instance;
        float opacityWhenGone = -1;
        int mostLevels = 0;
        bool shown = RunUntil(
            3, [&] { return LevelShown(to) && Universe::instance != before; },
            [&] {
                int levels = 0;
                for (auto& s : engine.scenes()) levels += s->name.rfind("Level_", 0) == 0;
                mostLevels = std::max(mostLevels, levels);
                if (opacityWhenGone < 0 && !before) {
                    opacityWhenGone = TheShutter().opacity();
                    if (whenGone) whenGone();
                }
            });
        EXPECT_TRUE(shown);
        EXPECT_EQ(mostLevels, 1);
        EXPECT_FLOAT_EQ(opacityWhenGone, 1.f);
    }
};

TEST_F(GameManagerTest, Level1WonByItsScriptThenNextRestartAndNextRunBehindTheShutter) {
    GameManager& gm = StartMain();
    std::vector<LevelOutcome> outcomes;
    SetOutcomeListener([&](const LevelOutcome& o) { outcomes.push_back(o); });

    gm.LoadLevel(1);
    ASSERT_EQ(ScenesNamed("Level_1_1"), 1);
    EXPECT_TRUE(InsideGame());
    EXPECT_TRUE(gm.inLevel);
    // Inside the game taps wait for the clock's opening; the stored script still wins.
    EXPECT_FALSE(Universe::instance->canTap);
    TapScript script = StoredSolution("Level_1_1", engine.time().time);
    std::size_t next = 0;
    ASSERT_TRUE(RunUntil(
        30, [&] { return !outcomes.empty(); }, [&] { ApplyDueTaps(engine, script, next); }));
    EXPECT_EQ(outcomes[0].kind, LevelOutcome::Kind::Win);
    EXPECT_FALSE(TheShutter().covered());  // the level uncovered it when it started

    gm.ads_Next();
    EXPECT_TRUE(TheShutter().covered());
    RunTransitionTo("Level_1_1", "Level_1_2");
    EXPECT_EQ(gm.currentLevel, 2);
    EXPECT_EQ(gm.countOfRestarts, 0);

    gm.ads_Restart();
    RunTransitionTo("Level_1_2", "Level_1_2");
    EXPECT_EQ(gm.currentLevel, 2);
    EXPECT_EQ(gm.countOfRestarts, 1);

    gm.ads_Next();
    RunTransitionTo("Level_1_2", "Level_1_3");
    EXPECT_EQ(gm.currentLevel, 3);
    EXPECT_EQ(gm.countOfRestarts, 0);
    EXPECT_TRUE(gm.inLevel);
    EXPECT_TRUE(MenuManager::instance);  // the main scene is still there
}

TEST_F(GameManagerTest, ALossRestartsTheLevelInsideTheMainScene) {
    GameManager& gm = StartMain();
    gm.LoadLevel(1);
    Run(1);
    Universe::instance->isLose = true;
    RunTransitionTo("Level_1_1", "Level_1_1");
    EXPECT_EQ(gm.countOfRestarts, 1);
    EXPECT_EQ(ScenesNamed("Main"), 1);
}

TEST_F(GameManagerTest, RestartFromThePauseOrWinScreenResumesTimeWhileCovered) {
    WriteBareLevel(1, 5);
    GameManager& gm = StartMain(MainWithScreens());
    gm.LoadLevel(5);
    for (const char* screen : {"pause", "win"}) {
        SCOPED_TRACE(screen);
        Run(1);
        const wk::Handle<Menu>& shown =
            std::string(screen) == "pause" ? Menus().pauseMenu : Menus().winMenu;
        MenuManager::Show(shown);
        engine.time().timeScale = 0;  // as both screens do
        const int restarts = gm.countOfRestarts;

        gm.ads_Restart();  // the shutter fades on real time while game time is stopped
        RunTransitionTo("Level_1_5", "Level_1_5", [&] {
            EXPECT_EQ(engine.time().timeScale, 1);
            EXPECT_FALSE(shown->onScene);
            EXPECT_TRUE(Menus().gameMenu->onScene);
        });
        EXPECT_EQ(engine.time().timeScale, 1);
        EXPECT_EQ(gm.countOfRestarts, restarts + 1);
    }
}

TEST_F(GameManagerTest, ExitShowsTheLevelSelectionOnThePlateOfTheLevelAndResetsTheRun) {
    for (int level : {16, 15}) WriteBareLevel(1, level);
    GameManager& gm = StartMain(MainWithScreens());
    const struct { int level, plate; } cases[] = {{16, 1}, {15, 0}};
    for (auto c : cases) {
        SCOPED_TRACE("exit from level " + std::to_string(c.level));
        std::string scene = GameManager::LevelSceneName(1, c.level);
        MenuManager::Hide(Menus().level1Menu);  // as a level button does
        gm.LoadLevel(c.level);
        Run(1);
        gm.ads_Restart();
        RunTransitionTo(scene, scene);
        ASSERT_EQ(gm.countOfRestarts, 1);

        gm.ads_Exit();
        ASSERT_TRUE(RunUntil(2, [&] { return !TheShutter().covered(); }));
        EXPECT_EQ(ScenesNamed(scene), 0);
        EXPECT_FALSE(gm.inLevel);
        EXPECT_EQ(gm.countOfRestarts, 0);
        EXPECT_EQ(engine.time().timeScale, 1);
        EXPECT_FALSE(Menus().gameMenu->onScene);
        ASSERT_TRUE(Menus().level1Menu->onScene);
        SwipeMenu& pager = PagerOf(Menus().level1Menu);
        EXPECT_EQ(pager.curToggle, c.plate);
        EXPECT_NEAR(pager.menus->localPosition.x, -1000.f * c.plate, 0.01);
        EXPECT_TRUE(engine.Find("Canvas/Levels1/Dots/Dot" + std::to_string(c.plate) + "/Lit")
                        ->activeSelf());
    }
}

struct StageExitCase {
    int stage;
    int plateAfter;  // of the stage selection, which starts on the stage's own plate
};

class StageExitTest : public GameManagerTest,
                      public ::testing::WithParamInterface<StageExitCase> {};

TEST_P(StageExitTest, NextAfterLevel29LoadsLevel30AndAfter30PagesToTheNextStage) {
    const StageExitCase c = GetParam();
    WriteBareLevel(c.stage, 29);
    WriteBareLevel(c.stage, 30);
    GameManager& gm = StartMain(MainWithScreens(c.stage));
    gm.currentStage = c.stage;
    gm.LoadLevel(29);
    Run(1);
    gm.ads_Next();
    RunTransitionTo(GameManager::LevelSceneName(c.stage, 29),
                    GameManager::LevelSceneName(c.stage, 30));
    ASSERT_EQ(gm.currentLevel, 30);

    gm.ads_Next();
    Menu& levels = *Menus().LevelsMenuOf(c.stage);
    ASSERT_TRUE(RunUntil(1, [&] { return levels.onScene; }));
    Run(0.1);
    EXPECT_EQ(ScenesNamed(GameManager::LevelSceneName(c.stage, 30)), 0);
    EXPECT_FALSE(gm.inLevel);
    EXPECT_EQ(PagerOf(Menus().LevelsMenuOf(c.stage)).curToggle, 1);  // level 30's plate

    // A second later the level selection's back button leads to the stage selection, which
    // then turns one plate right.
    Menu& stages = *Menus().stageMenu;
    ASSERT_TRUE(RunUntil(3, [&] { return stages.onScene && !levels.onScene; }));
    EXPECT_EQ(PagerOf(Menus().stageMenu).curToggle, c.stage - 1);  // it turns once in view
    Run(2.5);
    EXPECT_EQ(PagerOf(Menus().stageMenu).curToggle, c.plateAfter);
    EXPECT_EQ(gm.currentLevel, 30);
    EXPECT_FALSE(TheShutter().covered());
}

INSTANTIATE_TEST_SUITE_P(Stages, StageExitTest,
                         ::testing::Values(StageExitCase{1, 1}, StageExitCase{4, 3}),
                         [](const auto& p) { return "Stage" + std::to_string(p.param.stage); });

TEST_F(GameManagerTest, TheUnloadIsPolledUntilItHasFinishedAndTheLevelLoadsOnce) {
    WriteBareLevel(1, 7);
    GameManager& gm = StartMain();
    gm.currentLevel = 7;
    gm.inLevel = true;
    auto unload = std::make_shared<wk::ManualOp>();
    gm.StartRoutine(gm.CheckIfUnloaded(unload));
    Run(0.35);  // three polls find it still running
    EXPECT_EQ(ScenesNamed("Level_1_7"), 0);
    unload->Finish();
    Run(0.12);
    EXPECT_EQ(ScenesNamed("Level_1_7"), 1);
    Run(1);
    EXPECT_EQ(ScenesNamed("Level_1_7"), 1);
}

TEST_F(GameManagerTest, ExitWithNoLevelLoadedOnlyClearsTheSounds) {
    WriteBareLevel(1, 5);
    GameManager& gm = StartMain();
    engine.LoadScene("Level_1_5", wk::LoadMode::Additive);  // not through the game manager
    gm.currentLevel = 5;
    SoundManager& sounds = *SoundManager::instance;
    sounds.PlayFX("break_ice", SoundFXChannel::First, true, "sound", {}, 1);
    ASSERT_EQ(sounds.soundClips_ch1.size(), 1u);

    gm.ExitLevel();
    EXPECT_TRUE(sounds.soundClips_ch1.empty());
    Run(0.3);
    EXPECT_EQ(ScenesNamed("Level_1_5"), 1);
    EXPECT_FALSE(gm.inLevel);
}

TEST_F(GameManagerTest, ALevelThatFailsToLoadIsLoggedAndLeadsBackToTheSelection) {
    WriteScene("Level_1_13", {{"objects", 5}});  // found before the shipped level, and broken
    GameManager& gm = StartMain(MainWithScreens());
    TheShutter().Show([&] { gm.LoadLevel(13); }, 0);  // as a level button does
    ASSERT_TRUE(RunUntil(1, [&] { return Menus().level1Menu->onScene; }));
    bool logged = false;
    for (auto& line : log.Lines())
        logged = logged || line.rfind("Level load failed: Level_1_13.json", 0) == 0;
    EXPECT_TRUE(logged);
    EXPECT_FALSE(gm.inLevel);
    EXPECT_TRUE(RunUntil(2, [&] { return !TheShutter().covered(); }));
}

TEST_F(GameManagerTest, TheCountdownBonusFollowsTheCurrentLevel) {
    json level = BareLevel();
    level["objects"].push_back(
        {{"name", "Timer"}, {"components", {{{"type", "LevelTimer"}, {"timer", 8}}}}});
    WriteScene("Level_1_15", level);
    WriteScene("Level_1_16", level);
    GameManager& gm = StartMain();
    gm.LoadLevel(15);
    EXPECT_EQ(Universe::instance->currTimer, 10);
    gm.ads_Next();
    ASSERT_TRUE(RunUntil(3, [&] { return ScenesNamed("Level_1_16") == 1; }));
    EXPECT_EQ(Universe::instance->currTimer, 9);
}

TEST_F(GameManagerTest, CreationKeepsTheTimeScaleLaysOutAPhoneSurvivesLoadsAndStartsProgress) {
    json main = ShippedMain();
    json& settings = ComponentOf(*FindObject(main["objects"], "GameManager"), "GameManager");
    settings["debugTablet"] = false;
    settings["debugMode"] = true;
    engine.time().timeScale = 0.5;
    GameManager& gm = StartMain(main);
    EXPECT_FLOAT_EQ(gm.timeScale, 0.5f);
    EXPECT_EQ(gm.currentStage, 1);
    EXPECT_TRUE(gm.gameObject().scene()->persistent);

    // This machine is no Android tablet: the phone layout.
    EXPECT_FLOAT_EQ(gm.tabletCoefWidth, 900);
    EXPECT_FLOAT_EQ(gm.tabletCoefCamera, -2);
    auto* canvas = engine.Find("Canvas")->GetComponent<wk::Canvas>();
    EXPECT_FLOAT_EQ(canvas->referenceWidth(), 900);
    EXPECT_FLOAT_EQ(canvas->referenceHeight(), 600);

    // The store is set up, and debug mode opens every level.
    EXPECT_EQ(wk::Prefs::Default().GetInt("started"), 1);
    EXPECT_EQ(Progress::LoadLevel(4, 30, "open"), 1);

    // A level inside the game adds the layout's coefficient to its camera size.
    engine.time().timeScale = 1;
    WriteBareLevel(1, 3);
    gm.LoadLevel(3);
    EXPECT_FLOAT_EQ(Universe::instance->gameObject().GetComponent<wk::Camera>()->size, 3);
}

}  // namespace
}  // namespace flowtest
