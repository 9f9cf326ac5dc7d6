// Tutorial hints: the fade at the first counting tap, numbered hints, the hand.
#include "level/tutorial.h"

#include "level/mechanisms/elevator.h"
#include "level_fixture.h"
#include "platform/render/sprite_renderer.h"

using namespace leveltest;

namespace {
json Hint(const std::string& name) {
    return {{"name", name}, {"components", {{{"type", "SpriteRenderer"}}, {{"type", "Animator"}}}}};
}
// A 1x1 block whose tap counts for the tutorial; a component given as extra goes after Wood in its
// list.
json WoodBlock(const std::string& name, wk::Vec2 at, const json& extra = nullptr) {
    json w = {{"name", name},
              {"position", {at.x, at.y}},
              {"components", {{{"type", "BoxCollider"}, {"size", {1, 1}}}, {{"type", "Wood"}}}}};
    if (!extra.is_null()) w["components"].push_back(extra);
    return w;
}
}  // namespace

TEST_F(LevelTest, HintsFadeInTenStepsFromTheFirstCountingTap) {
    Load({Camera(),
          Hint("HintA"),
          Hint("HintB"),
          WoodBlock("Wood", {0, 0}),
          {{"name", "Belt"},
           {"position", {3, 0}},
           {"components", {{{"type", "BoxCollider"}, {"size", {2, 0.5}}}, {{"type", "Elevator"}}}}},
          {{"name", "Tutorial"},
           {"components", {{{"type", "Tutorial"}, {"sprites", {"HintA", "HintB"}}}}}}});
    auto& a = Get<wk::SpriteRenderer>("HintA");
    // A colour other than white shows at the end that the fade left it alone. The renderer's alpha
    // is a value apart from the colour's fourth component, which still reads 1 when alpha is 0.
    a.color = {1, 0.5f, 0, 1};
    TapAt({3, 0});  // a belt tap is no counting tap
    // Proves that the tap reached the belt; a missed tap would leave the hints opaque as well.
    ASSERT_FALSE(Get<Elevator>("Belt").isLeft);
    Run(1);
    EXPECT_FLOAT_EQ(a.alpha, 1);
    TapAt({0, 0});
    engine.Frame();
    EXPECT_NEAR(a.alpha, 0.9f, 1e-4);
    Run(0.1);  // two more steps, 0.05 s apart
    EXPECT_NEAR(a.alpha, 0.7f, 1e-4);
    // Frozen game time halts the fade between steps.
    engine.time().timeScale = 0;
    Run(1);
    EXPECT_NEAR(a.alpha, 0.7f, 1e-4);
    engine.time().timeScale = 1;
    // Seven steps of 0.1 are left, about 0.35 s, so one second is enough to finish.
    Run(1);
    EXPECT_NEAR(a.alpha, 0, 1e-4);
    EXPECT_NEAR(Get<wk::SpriteRenderer>("HintB").alpha, 0, 1e-4);
    EXPECT_EQ(a.color, (wk::Color{1, 0.5f, 0, 1}));  // the colour stays
    EXPECT_TRUE(Obj("HintA").activeSelf());          // transparent, still in the scene
    EXPECT_EQ(Get<Tutorial>("Tutorial").countOfSteps, 0);
}

TEST_F(LevelTest, ANumberedHintShowsOnlyForItsLevelAndHidesWhenTapped) {
    struct Case {
        int checker, level;
        bool shown, activeAfterFrame, activeAfterTap;
    };
    // The level's number comes from the camera's tutorialQue. Equal numbers: the hint stays up
    // until the tap. Level past the checker: the checker counts as shown and the hint is hidden by
    // the first frame. Level before it: the hint is left alone, and the tap does not hide it.
    for (Case c : {Case{1, 1, true, true, false}, Case{1, 2, true, false, false},
                   Case{2, 1, false, true, true}}) {
        SCOPED_TRACE(testing::Message() << "checker " << c.checker << " level " << c.level);
        Load(
            {Camera({{"tutorialQue", c.level}}), Hint("Hint"),
             WoodBlock(
                 "Block", {0, 0},
                 {{"type", "TutorialChecker"}, {"tutorial", "Hint"}, {"tutorialQue", c.checker}})});
        // Any state but 0 would do: reading 0 below proves that the checker reset the animator
        // when the numbers match.
        Get<wk::Animator>("Hint").SetState(5);
        engine.Frame();
        auto& checker = Get<TutorialChecker>("Block");
        EXPECT_EQ(checker.tutorialShown, c.shown);
        EXPECT_EQ(Obj("Hint").activeSelf(), c.activeAfterFrame);
        if (c.checker == c.level) {
            EXPECT_EQ(State("Hint"), 0);
        }
        TapAt({0, 0});
        EXPECT_EQ(Obj("Hint").activeSelf(), c.activeAfterTap);
    }
}

TEST_F(LevelTest, TappingAwayAnIceBlockAlsoDismissesItsHint) {
    Load({Camera({{"tutorialQue", 1}}),
          Hint("Hint"),
          {{"name", "Ice"},
           {"components",
            {{{"type", "BoxCollider"}, {"size", {1, 1}}},
             {{"type", "Ice"}},
             {{"type", "TutorialChecker"}, {"tutorial", "Hint"}, {"tutorialQue", 1}}}}}});
    engine.Frame();
    ASSERT_TRUE(Obj("Hint").activeSelf());
    // One tap has to do both: Ice comes before the checker in the component list and switches the
    // object off, yet the hint must still go.
    TapAt({0, 0});
    EXPECT_FALSE(Obj("Ice").activeSelf());
    EXPECT_FALSE(Obj("Hint").activeSelf());
}

TEST_F(LevelTest, TheHandHidesItsGoalAndStepsItsOwnState) {
    // The animator path "." stands for the hand itself, so it steps the Animator beside it.
    Load({Camera(),
          {{"name", "Goal"}},
          {{"name", "Hand"},
           {"components",
            {{{"type", "Animator"}, {"controller", "TestHand"}},
             {{"type", "TutorialHand"}, {"animator", "."}, {"goal", "Goal"}}}}}});
    // Hidden by the end of Load, before the test runs a frame of its own.
    EXPECT_FALSE(Obj("Goal").activeSelf());
    Run(0.5);  // clip 0 calls NextState, then clip 1 does
    EXPECT_EQ(State("Hand"), 2);
}
