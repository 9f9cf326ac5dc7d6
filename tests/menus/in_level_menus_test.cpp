// The in-level bar, the pause screen, the skip confirmation and the no-video notice on the main
// scene, with the level code that fills the bar.
#include "in_level_fixture.h"
#include "level/coffee.h"
#include "level/level_context.h"
#include "level/level_timer.h"

namespace inleveltest {

// Counts the automatic asks of the rating prompt.
class RateProbe : public Menu {
  public:
    int asks = 0;
    static void Describe(wk::TypeBuilder<RateProbe>& t) {
        DescribeMenu(t);
        t.Op("ShowAuto", &RateProbe::ShowAuto);
    }
    void ShowAuto() { ++asks; }
};
WK_COMPONENT(RateProbe)

namespace {

int BarTimerState(GameMenu& bar) {
    return bar.timer->GetComponent<wk::Animator>()->GetState();
}

TEST_F(InLevelTest, TheLevelsCoffeeAndCountdownFillTheBar) {
    Universe& u = Enter(2, TestLevel(true, 2));
    GameMenu& bar = Bar();
    EXPECT_TRUE(bar.onScene);
    ASSERT_TRUE(bar.item->activeSelf());
    ASSERT_TRUE(bar.timer->activeSelf());
    EXPECT_EQ(bar.timerText->text, "4");                  // two bonus seconds on levels 1-15
    EXPECT_FALSE(engine.FindObjectOfType<LevelTimer>());  // the bar shows it instead

    auto* cup = engine.FindObjectOfType<Coffee>();
    ASSERT_TRUE(cup);
    EXPECT_EQ(bar.item->GetComponent<wk::Animator>()->GetState(), 0);
    cup->Collect();
    EXPECT_EQ(bar.item->GetComponent<wk::Animator>()->GetState(), 1);

    // The warning steps 4, 3, 2, 1 as the countdown reaches 3, 2, 1, 0.
    u.StartTimer();
    Run(0.5);
    EXPECT_EQ(BarTimerState(bar), 0);
    for (int left = 3, state = 4; left >= 0; --left, --state) {
        Run(1);
        EXPECT_EQ(bar.timerText->text, std::to_string(left));
        EXPECT_EQ(BarTimerState(bar), state);
    }

    // A level with neither hides both, and its countdown never starts.
    Universe& bare = Enter(3, TestLevel(false, 0));
    EXPECT_FALSE(bar.item->activeSelf());
    EXPECT_FALSE(bar.timer->activeSelf());
    bare.currTimer = 5;
    bare.StartTimer();
    Run(2.1);
    EXPECT_EQ(bare.currTimer, 5);
}

TEST_F(InLevelTest, PauseStopsPlayResumeAndRestartBothGiveItBack) {
    Universe& u = Enter(2);
    u.canTap = true;
    ASSERT_TRUE(Press("Canvas/GameMenu/BT_Pause"));
    EXPECT_TRUE(Menus().pauseMenu->onScene);
    EXPECT_EQ(TimeScale(), 0);
    EXPECT_FALSE(u.canTap);
    ASSERT_TRUE(Press("Canvas/PauseMenu/BT_UnPause"));
    EXPECT_EQ(TimeScale(), 1);
    EXPECT_TRUE(u.canTap);
    Run(0.3);  // the closing animation hides it
    EXPECT_FALSE(Menus().pauseMenu->onScene);

    // Restart from the pause: the fresh level runs and, once its clock lets it, takes taps.
    GameManager::instance->LoadLevel(1);  // the shipped level 1, with its clock
    engine.UnloadScene(*u.gameObject().scene());
    ASSERT_TRUE(RunUntil(3, [] { return Universe::instance && Universe::instance->canTap; }));
    wk::Handle<Universe> before = Universe::instance;
    ASSERT_TRUE(Press("Canvas/GameMenu/BT_Pause"));
    ASSERT_TRUE(Press("Canvas/PauseMenu/BT_Restart"));
    ASSERT_TRUE(RunUntil(5, [&] {
        return Universe::instance && Universe::instance != before && Universe::instance->canTap;
    }));
    EXPECT_EQ(TimeScale(), 1);
    EXPECT_FALSE(Menus().pauseMenu->onScene);
    EXPECT_EQ(GameManager::instance->countOfRestarts, 1);
}

TEST(GameMenuRules, SkipButtonWaitsForRestartsThenForAVideo) {
    struct Case {
        bool shown;
        int restarts;
        bool video, expected;
    };
    for (Case c : {Case{true, 2, true, false}, Case{false, 3, false, false},
                   Case{false, 3, true, true}, Case{true, 4, false, true}}) {
        SCOPED_TRACE(testing::Message()
                     << "shown " << c.shown << " restarts " << c.restarts << " video " << c.video);
        EXPECT_EQ(GameMenu::SkipButtonShown(c.shown, c.restarts, 3, c.video), c.expected);
    }
}

TEST_F(InLevelTest, LossesCountAsRestartsAndNextLevelHidesTheSkipButtonAgain) {
    Enter(2);
    GameManager& gm = *GameManager::instance;
    wk::GameObject& skip = *Bar().skipButton;
    EXPECT_FALSE(skip.activeSelf());  // no rewarded video can be had yet
    for (int loss = 1; loss <= 3; ++loss) {
        wk::Handle<Universe> before = Universe::instance;
        Universe::instance->isLose = true;
        ASSERT_TRUE(
            RunUntil(3, [&] { return Universe::instance && Universe::instance != before; }));
        EXPECT_EQ(gm.countOfRestarts, loss);
        // Below the threshold the button is hidden whatever showed it.
        skip.SetActive(true);
        Run(0.1);
        EXPECT_EQ(skip.activeSelf(), loss >= gm.countRestartsBeforeShowSkip);
    }
    // Shown once, it stays while no video is ready ... until the next level.
    WriteScene(GameManager::LevelSceneName(1, 3), TestLevel(false, 0));
    Win(false, false);
    ASSERT_TRUE(Press("Canvas/WinMenu/BT_Next"));
    ASSERT_TRUE(RunUntil(3, [&] { return Bar().onScene && ScenesNamed("Level_1_3") == 1; }));
    Run(0.1);
    EXPECT_EQ(gm.countOfRestarts, 0);
    EXPECT_FALSE(skip.activeSelf());
}

TEST_F(InLevelTest, TheNoVideoNoticeResumesPlayOnlyWithoutTheWinScreen) {
    Universe& u = Enter(2);
    // From the skip confirmation: taps stay off under the notice, closing it gives them back.
    MenuManager::Show(Menus().skipMenu);
    EXPECT_EQ(TimeScale(), 0);
    ASSERT_TRUE(Press("Canvas/SkipMenu/BT_OK"));
    EXPECT_TRUE(Menus().informMenu->onScene);
    EXPECT_FALSE(u.canTap);
    EXPECT_EQ(TimeScale(), 0);
    Run(0.3);
    EXPECT_FALSE(Menus().skipMenu->onScene);
    ASSERT_TRUE(Press("Canvas/InformMenu/BT_OK"));
    EXPECT_EQ(TimeScale(), 1);
    EXPECT_TRUE(u.canTap);
    Run(0.3);
    EXPECT_FALSE(Menus().informMenu->onScene);

    // The skip confirmation's close resumes too.
    MenuManager::Show(Menus().skipMenu);
    ASSERT_TRUE(Press("Canvas/SkipMenu/BT_Close"));
    EXPECT_EQ(TimeScale(), 1);
    EXPECT_TRUE(u.canTap);

    // Over the win screen the game stays stopped.
    Win(false, false);
    GameManager::instance->NoVideo();
    ASSERT_TRUE(Press("Canvas/InformMenu/BT_Close"));
    Run(0.3);
    EXPECT_FALSE(Menus().informMenu->onScene);
    EXPECT_EQ(TimeScale(), 0);
    EXPECT_FALSE(u.canTap);
}

TEST_F(InLevelTest, TheBarsMenuButtonLeavesForTheLevelSelection) {
    Enter(2);
    ASSERT_TRUE(Press("Canvas/GameMenu/BT_Menu"));
    ASSERT_TRUE(RunUntil(3, [&] { return Menus().level1Menu->onScene && !Universe::instance; }));
    EXPECT_FALSE(Bar().onScene);
    EXPECT_FALSE(GameManager::instance->inLevel);
}

TEST_F(InLevelTest, TheRatingPromptIsAskedOnceOneAndAHalfSecondsIntoTheLevel) {
    json main = flowtest::ShippedMain();
    json& canvas = *flowtest::FindObject(main["objects"], "Canvas");
    for (auto& screen : canvas["children"])
        if (screen.value("name", "") == "RateMenu")
            screen = flowtest::Screen("RateMenu", "RateProbe");
    StartMain(main);
    auto* probe = dynamic_cast<RateProbe*>(Menus().rateMenu.get());
    ASSERT_TRUE(probe);
    Enter(2);
    Run(1.3);
    EXPECT_EQ(probe->asks, 0);
    Run(0.3);
    EXPECT_EQ(probe->asks, 1);
    Run(3);
    EXPECT_EQ(probe->asks, 1);
}

}  // namespace
}  // namespace inleveltest
