/*
 * Checks the timing, ownership and completion of tweens by running the engine for set spans and
 * looking at a plain float or an object's position. A tween reads its start through one callback,
 * writes each new value through another, and is dropped once it finishes or its owner is
 * destroyed.
 */
#include "platform/ui/tween.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"

namespace wk {
namespace {

struct TweenFixture : ::testing::Test {
    Engine engine;
    // Initialised from engine, so it must stay declared after it.
    Tweens& tweens = engine.Service<Tweens>();
    float value = 0;
    TweenRef Fade(float to, double seconds) {
        return tweens.Value([this] { return value; }, [this](float v) { value = v; }, to, seconds);
    }
};

TEST_F(TweenFixture, RunsOnRealTimeWhileGameTimeIsStopped) {
    engine.time().timeScale = 0;
    int completed = 0;
    Fade(1, 0.5).OnComplete([&] { ++completed; });
    engine.RunFor(0.25);
    // Cubic ease-out at half time: 1 − 0.5³.
    EXPECT_NEAR(value, 0.875f, 1e-4);
    EXPECT_EQ(completed, 0);
    engine.RunFor(0.25);
    // An exact comparison: the last step has to land on the target itself, not on a rounded curve
    // value.
    EXPECT_EQ(value, 1.f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(engine.time().time, 0.0);
    EXPECT_EQ(tweens.count(), 0u);
    engine.RunFor(0.5);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenFixture, DelayedTweensReadTheirStartWhenTheyBegin) {
    Fade(1, 0.4).Delay(0.2);
    engine.RunFor(0.1);
    value = 0.5f;  // changed by someone else before the tween begins
    engine.RunFor(0.1 + 0.2);
    // The tween begins at 0.2 s and is now 0.2 s into its 0.4 s, so the value is 0.5 + 0.5 × 0.875
    // = 0.9375.
    EXPECT_NEAR(value, 0.5f + 0.5f * Evaluate(Ease::OutCubic, 0.5f), 1e-4);
    engine.RunFor(0.2);
    EXPECT_EQ(value, 1.f);
}

TEST_F(TweenFixture, ANewTweenDoesNotStopARunningOne) {
    std::vector<char> done;
    auto first = Fade(1, 1.0).OnComplete([&] { done.push_back('a'); }).id();
    engine.RunFor(0.5);
    // Started halfway through the first, this one ends at 1.5 s. Both write the same value until
    // 1.0 s; after that it is alone and settles at -1.
    auto second = Fade(-1, 1.0).OnComplete([&] { done.push_back('b'); }).id();
    engine.RunFor(0.25);
    EXPECT_TRUE(tweens.Running(first));
    EXPECT_TRUE(tweens.Running(second));
    engine.RunFor(0.25);
    EXPECT_EQ(done, std::vector<char>{'a'});
    EXPECT_TRUE(tweens.Running(second));
    engine.RunFor(0.5);
    EXPECT_EQ(done, (std::vector<char>{'a', 'b'}));
    EXPECT_EQ(value, -1.f);
}

TEST_F(TweenFixture, TweensOfADestroyedOwnerAreDropped) {
    GameObject& owner = engine.CreateObject("Shutter");
    bool completed = false;
    // The callbacks touch only the fixture, so the Owner link alone ties this tween to the object.
    Fade(1, 0.5).Owner(&owner).OnComplete([&] { completed = true; });
    engine.RunFor(0.1);
    float atDeath = value;
    engine.Destroy(&owner);
    engine.RunFor(0.5);
    EXPECT_EQ(value, atDeath);
    EXPECT_FALSE(completed);
    EXPECT_EQ(tweens.count(), 0u);
}

TEST_F(TweenFixture, MoveXReachesTheWorldXAndKeepsY) {
    GameObject& pager = engine.CreateObject("Pager");
    pager.localPosition = {100, 50};
    pager.localScale = {2, 2};
    GameObject& row = engine.CreateObject("Row", &pager);
    row.localPosition = {0, 10};
    // The world x of plate 2's place in pager space, as a pager computes it.
    float target = pager.TransformPoint({-2 * 500.f, 0}).x;
    engine.time().timeScale = 0;
    tweens.MoveX(row, target, 0.3);
    engine.RunFor(0.3);
    EXPECT_FLOAT_EQ(row.Position().x, target);
    EXPECT_FLOAT_EQ(row.localPosition.x, -1000);
    EXPECT_FLOAT_EQ(row.Position().y, 70);
}

}  // namespace
}  // namespace wk
