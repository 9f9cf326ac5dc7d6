// The win screen on the main scene: star slots and lights, the saved result, the congratulation,
// the extra stars, the award checks and the ways on.
#include "menus/win_menu.h"

#include "in_level_fixture.h"
#include "localisation/localisation_manager.h"

namespace inleveltest {
namespace {

using Flags = std::array<int, 3>;

// Win(true, false) means the coffee was drunk but the time ran out, so slots 1 and 2 light and
// slot 3 stays dark though it is shown. Being shown and being lit are separate states: a level
// shows the slots it offers, the result lights them.
TEST_F(InLevelTest, CoffeeButLateLightsTwoOfThreeSlotsAndSavesTwoStars) {
    Enter(7);
    WinMenu& win = Win(true, false);
    EXPECT_TRUE(win.onScene);
    EXPECT_EQ(TimeScale(), 0);
    EXPECT_FALSE(Bar().onScene);
    EXPECT_TRUE(SlotShown(win.star1) && SlotShown(win.star2) && SlotShown(win.star3));
    EXPECT_TRUE(Lit(win.star1));
    EXPECT_TRUE(Lit(win.star2));
    EXPECT_FALSE(Lit(win.star3));
    EXPECT_EQ(win.countOfStars, 2);
    // The save holds one flag per slot, not a count. Two stars here are {1, 1, 0}, while stars 1
    // and 3 would be {1, 0, 1}.
    EXPECT_EQ(Saved(7), (Flags{1, 1, 0}));
    EXPECT_EQ(Progress::LoadLevel(1, 8, "open"), 1);
    EXPECT_EQ(win.congratulationText->text, LocalisationManager::GetValue("win_2"));
    // No rewarded video can be had yet: the offer stays hidden.
    EXPECT_FALSE(win.oneMoreStarMenu->activeSelf());
}

// A slot is shown only if the level has the matching goal: the coffee for slot 2, a timer above 0
// for slot 3. Slot 1 needs no goal, so the case without coffee or timer still shows one slot.
TEST_F(InLevelTest, SlotsFollowTheBarsIndicatorsOfTheLevel) {
    struct Case {
        bool coffee;
        int timer;
    };
    for (Case c : {Case{false, 0}, Case{true, 0}, Case{false, 4}}) {
        SCOPED_TRACE(testing::Message() << "coffee " << c.coffee << " timer " << c.timer);
        Enter(9, TestLevel(c.coffee, c.timer));
        WinMenu& win = Win(false, false);
        EXPECT_TRUE(SlotShown(win.star1));
        EXPECT_EQ(SlotShown(win.star2), c.coffee);
        EXPECT_EQ(SlotShown(win.star3), c.timer > 0);
        EXPECT_EQ(Saved(9), (Flags{1, 0, 0}));
        EXPECT_EQ(win.congratulationText->text, LocalisationManager::GetValue("win_1"));
        // The win screen holds the time scale at 0. Hide has to put it back to 1, or the next
        // round of the loop would enter its level with game time frozen.
        win.Hide();
        EXPECT_EQ(TimeScale(), 1);
    }
}

// One star normally reads win_1, but levels 3 and 4 of stage 1 read win_3. The cases pin both
// edges of that exception: level 5 of stage 1 and level 3 of stage 2 are already outside it. Zero
// stars read win_0 even in level 2 of stage 1.
TEST(WinMenuRules, TextKeyByStarsAndTheFirstLevelsOfStage1) {
    struct Case {
        int stars, stage, level;
        const char* key;
    };
    for (Case c : {Case{0, 1, 2, "win_0"}, Case{1, 1, 3, "win_3"}, Case{1, 1, 4, "win_3"},
                   Case{1, 1, 5, "win_1"}, Case{1, 2, 3, "win_1"}, Case{2, 1, 3, "win_2"},
                   Case{3, 2, 30, "win_3"}}) {
        SCOPED_TRACE(testing::Message() << c.stars << " stars in " << c.stage << "_" << c.level);
        EXPECT_EQ(WinMenu::TextKey(c.stars, c.stage, c.level), c.key);
    }
    // A bare count fills the flags from the left, so 2 gives {1, 1, 0}.
    EXPECT_EQ(WinMenu::StarFlags(0), (Flags{0, 0, 0}));
    EXPECT_EQ(WinMenu::StarFlags(2), (Flags{1, 1, 0}));
    EXPECT_EQ(WinMenu::StarFlags(3), (Flags{1, 1, 1}));
}

// With neither coffee nor timer the level shows a single slot, so one star is all it offers. Only
// the text changes to win_3: the saved flags still say one star.
TEST_F(InLevelTest, OneStarInLevel3OfStage1ReadsPerfect) {
    Enter(3, TestLevel(false, 0));
    WinMenu& win = Win(false, false);
    EXPECT_EQ(win.congratulationText->text, LocalisationManager::GetValue("win_3"));
    EXPECT_EQ(Saved(3), (Flags{1, 0, 0}));
}

TEST_F(InLevelTest, ASkipLightsNoStarSavesNoneAndOpensTheNextLevel) {
    Universe& u = Enter(12);
    u.canTap = true;
    WinMenu& win = *WinMenu::Current();
    win.isStar1 = win.isStar2 = win.isStar3 = true;  // left from an earlier win
    GameManager::instance->SkipLevel();
    // The stars light some time after the screen opens. The wait is long enough for the first one
    // to have lit, so the dark slots checked below show that the stale flags were dropped.
    Run(1.5);
    EXPECT_TRUE(win.onScene);
    EXPECT_FALSE(u.canTap);
    EXPECT_EQ(win.countOfStars, 0);
    EXPECT_FALSE(Lit(win.star1) || Lit(win.star2) || Lit(win.star3));
    EXPECT_TRUE(win.fxs.empty());
    EXPECT_EQ(win.congratulationText->text, LocalisationManager::GetValue("win_0"));
    EXPECT_EQ(Saved(12), (Flags{0, 0, 0}));
    EXPECT_EQ(Progress::LoadLevel(1, 13, "open"), 1);
    // A rewarded video would turn the skip into a one-star result.
    win.GetOneMoreStar();
    EXPECT_TRUE(Lit(win.star1));
    EXPECT_EQ(Saved(12), (Flags{1, 0, 0}));
}

TEST_F(InLevelTest, ExtraStarsFillTheDarkSlotsOneVideoAtATime) {
    // Two videos after a one-star win: star 2, then star 3, and the offer goes.
    Enter(6);
    WinMenu& win = Win(false, false);
    // The offer starts hidden when no video is ready. It is switched on by hand because otherwise
    // the last check, that it goes after the third star, would pass without GetOneMoreStar doing
    // anything.
    win.oneMoreStarMenu->SetActive(true);  // as if a video were ready
    win.GetOneMoreStar();
    EXPECT_TRUE(Lit(win.star2));
    EXPECT_FALSE(Lit(win.star3));
    EXPECT_EQ(Saved(6), (Flags{1, 1, 0}));
    EXPECT_TRUE(win.oneMoreStarMenu->activeSelf());
    win.GetOneMoreStar();
    EXPECT_TRUE(Lit(win.star3));
    EXPECT_EQ(Saved(6), (Flags{1, 1, 1}));
    EXPECT_EQ(win.countOfStars, 3);
    EXPECT_FALSE(win.oneMoreStarMenu->activeSelf());

    // Stars 1 and 3 earned (the coffee missed): one video lights the second slot.
    Enter(8);
    WinMenu& again = Win(false, true);
    ASSERT_TRUE(Lit(again.star3));
    ASSERT_FALSE(Lit(again.star2));
    // The video fills the dark slot between two lit ones: {1, 0, 1} becomes {1, 1, 1}. Going by
    // the count alone would pick slot 3, which is lit already.
    again.GetOneMoreStar();
    EXPECT_TRUE(Lit(again.star2));
    EXPECT_EQ(Saved(8), (Flags{1, 1, 1}));
}

TEST_F(InLevelTest, EachLitStarBurstsForTwoSecondsAndLeavingClearsTheBursts) {
    Enter(10, TestLevel(true, 0));
    // The win is set directly and followed by a single frame, so the times below count from the
    // moment the screen opens.
    Universe::instance->isWin = true;
    engine.Frame();
    WinMenu& win = *WinMenu::Current();
    Run(0.6);  // star 1 lights
    ASSERT_EQ(win.fxs.size(), 1u);
    // The handle turns false once its object is destroyed, which the checks below rely on. A raw
    // pointer could not be tested after that.
    wk::Handle<wk::GameObject> first = win.fxs[0];
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->activeInHierarchy());
    EXPECT_EQ(first->parent(), &win.star1->gameObject());
    // This reaches 2.3 s after the opening, and the next step reaches 2.6 s. A star that lit by
    // 0.6 s must have lost its two-second burst by then.
    Run(1.7);
    EXPECT_TRUE(first);
    Run(0.3);
    EXPECT_FALSE(first);  // two seconds of real time after it lit

    win.GetOneMoreStar();
    // The finished first burst keeps its entry in the list, so the new one is at index 1. Leaving
    // the screen empties the list.
    ASSERT_EQ(win.fxs.size(), 2u);
    wk::Handle<wk::GameObject> second = win.fxs[1];
    ASSERT_TRUE(Press("Canvas/WinMenu/BT_Restart"));
    engine.Frame();
    EXPECT_FALSE(second);
    EXPECT_TRUE(win.fxs.empty());
}

TEST(WinMenuRules, StarTotalAwardsHoldFromTheirThresholds) {
    using Totals = std::array<int, 5>;
    using Names = std::vector<std::string>;
    // The first total is the sum of the four stage totals after it. The first two arguments are
    // the stage and level just won: Pupil comes with level 5 of stage 1 and is absent for level 5
    // of stage 2.
    EXPECT_EQ(WinMenu::AwardsHeld(1, 4, Totals{29, 29, 0, 0, 0}), Names{});
    EXPECT_EQ(WinMenu::AwardsHeld(1, 5, Totals{30, 30, 0, 0, 0}), (Names{"Pupil", "Beginner"}));
    // Beginner goes by the overall total, since it is held here with 0 stars in stage 1. Miner is
    // held with 90 stars in stage 2.
    EXPECT_EQ(WinMenu::AwardsHeld(2, 5, Totals{90, 0, 90, 0, 0}),
              (Names{"Beginner", "Miner", "Collector1"}));
    // 90 + 90 + 90 + 82 makes 352. One more star in stage 4 gives 353 and adds Champion, with
    // nothing else changing.
    Names at352 = WinMenu::AwardsHeld(4, 30, Totals{352, 90, 90, 90, 82});
    EXPECT_EQ(at352.back(), "Collector4");
    EXPECT_EQ(at352, (Names{"Beginner", "Mashroom", "Miner", "CaravanDriver", "Collector1",
                            "Collector2", "Collector3", "Collector4"}));
    Names at353 = WinMenu::AwardsHeld(4, 30, Totals{353, 90, 90, 90, 83});
    EXPECT_EQ(at353.back(), "Champion");
    EXPECT_EQ(at353.size(), at352.size() + 1);
}

TEST_F(InLevelTest, AwardsAreCheckedOneRowEveryHalfSecondOfRealTime) {
    Enter(5);
    Universe::instance->isWin = true;
    engine.Frame();
    WinMenu& win = *WinMenu::Current();
    EXPECT_TRUE(win.awardsReported.empty());
    Run(0.45);
    EXPECT_TRUE(win.awardsReported.empty());
    Run(0.1);  // first row, game time standing still
    EXPECT_EQ(win.awardsReported, std::vector<std::string>{"Pupil"});
    // Five more seconds leave time for many further rows. None of them may report Pupil again or
    // add an award that one star does not earn.
    Run(5);
    EXPECT_EQ(win.awardsReported, std::vector<std::string>{"Pupil"});  // one star in all
}

// The third argument is the last level of stage 1 that goes without an interstitial: with 3, level
// 3 asks for none and level 4 does. It has no effect in stage 2, where level 1 asks already.
TEST(WinMenuRules, NextAsksForAnInterstitialExceptEarlyInStage1) {
    EXPECT_FALSE(WinMenu::NextAsksForInterstitial(1, 2, 3));
    EXPECT_FALSE(WinMenu::NextAsksForInterstitial(1, 3, 3));
    EXPECT_TRUE(WinMenu::NextAsksForInterstitial(1, 4, 3));
    EXPECT_TRUE(WinMenu::NextAsksForInterstitial(2, 1, 3));
}

TEST_F(InLevelTest, NextLeadsToTheNextLevelWithTimeRunning) {
    Enter(4);
    WriteScene(GameManager::LevelSceneName(1, 5), TestLevel(false, 0));
    Win(false, false);
    ASSERT_TRUE(Press("Canvas/WinMenu/BT_Next"));
    // Both conditions are needed, as the scene can be loaded while the shutter still covers it.
    ASSERT_TRUE(
        RunUntil(3, [&] { return ScenesNamed("Level_1_5") == 1 && !TheShutter().covered(); }));
    EXPECT_FALSE(WinMenu::Current()->onScene);
    EXPECT_TRUE(Bar().onScene);
    EXPECT_EQ(TimeScale(), 1);
}

}  // namespace
}  // namespace inleveltest
