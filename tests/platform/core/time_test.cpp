/*
 * Checks the engine's clocks: game time, which follows timeScale, real time, which does not, the
 * fixed steps cut from game time, and the wall clock. A Waiter component counts how often its
 * endless routines are resumed, and the tests compare those counts after running the engine for a
 * known time. Its routines begin in Start, so none of them waits until a first frame has run.
 */
#include <gtest/gtest.h>

#include "probe.h"

namespace {

// Counts how its routines and delayed calls progress.
class Waiter : public wk::Component {
  public:
    int gameWaits = 0, realWaits = 0, frames = 0, steps = 0, delayed = 0;
    void Start() override {
        StartRoutine(GameLoop());
        StartRoutine(RealLoop());
    }
    void FixedUpdate() override { ++steps; }
    // The loops never return, so a routine ends only when the engine drops it.
    wk::Routine GameLoop() {
        for (;;) {
            co_await wk::WaitSeconds(0.25);
            ++gameWaits;
        }
    }
    wk::Routine RealLoop() {
        for (;;) {
            co_await wk::WaitRealSeconds(0.25);
            ++realWaits;
        }
    }
    wk::Routine FrameLoop() {
        for (;;) {
            co_await wk::NextFrame();
            ++frames;
        }
    }
};

}  // namespace
WK_COMPONENT(Waiter)

namespace {
// The engine owns the component; the reference is good until the object is destroyed.
Waiter& MakeWaiter(wk::Engine& engine) {
    auto& obj = engine.CreateObject("W");
    return *obj.AddComponent<Waiter>();
}
}  // namespace

TEST(Time, FixedStepsPerFrameDelta) {
    struct Case {
        double delta, scale;
        int frames, steps;
    } cases[] = {
        {0.02, 1, 1, 1},  {0.02, 1, 10, 10},  {1.0 / 60, 1, 60, 50}, {0.05, 1, 1, 2},
        {0.05, 1, 2, 5},  {0.5, 1, 1, 5},  // capped at 0.1 s a frame
        {0.02, 0, 10, 0}, {0.02, 0.5, 10, 5}, {0.01, 2, 3, 3},       {0.0, 1, 5, 0},
    };
    // The accumulator carries what is left from frame to frame. With 0.05 s frames the first gives
    // 2 steps of 0.02 s and keeps 0.01 s, the second has 0.06 s and gives 3, so 5 in all.
    for (const auto& c : cases) {
        double acc = 0;
        int steps = 0;
        for (int f = 0; f < c.frames; ++f) steps += wk::FixedStepsFor(c.delta, c.scale, acc);
        EXPECT_EQ(steps, c.steps) << "delta " << c.delta << " scale " << c.scale << " frames "
                                  << c.frames;
    }
}

TEST(Time, ScaleZeroStallsGameTimeButNotRealTime) {
    wk::Engine engine;
    Waiter& w = MakeWaiter(engine);
    bool delayedRan = false;
    w.InvokeFn([&] { delayedRan = true; }, 0.5);
    // Set before the first frame, so no game time at all passes in the first second.
    engine.time().timeScale = 0;
    engine.RunFor(1.0);
    EXPECT_EQ(w.gameWaits, 0);
    EXPECT_EQ(w.steps, 0);
    EXPECT_FALSE(delayedRan);
    // One second has room for four waits of 0.25 s; asking for 3 allows for waits that end a
    // little late, on a frame boundary.
    EXPECT_GE(w.realWaits, 3);

    engine.time().timeScale = 1;
    engine.RunFor(1.0);
    EXPECT_GE(w.gameWaits, 3);
    EXPECT_TRUE(delayedRan);
    // Exactly one second of steps, 1 / 0.02 = 50: the stalled second is not made up for.
    EXPECT_EQ(w.steps, 50);
}

TEST(Time, DeactivationEndsRoutinesAndDestroyDropsDelayedCalls) {
    wk::Engine engine;
    Waiter& w = MakeWaiter(engine);
    engine.RunFor(0.6);
    int before = w.gameWaits;
    EXPECT_GE(before, 2);
    w.gameObject().SetActive(false);
    // The count covers the whole engine, and both of the Waiter's loops are gone as soon as it is
    // switched off.
    EXPECT_EQ(engine.routineCount(), 0u);
    w.gameObject().SetActive(true);  // re-activation does not bring them back
    engine.RunFor(0.6);
    // Start does not run a second time, so nothing begins the loops anew.
    EXPECT_EQ(w.gameWaits, before);

    bool ran = false;
    w.InvokeFn([&] { ran = true; }, 0.1);
    // The object goes before the 0.1 s are over, and its pending call goes with it.
    engine.Destroy(&w.gameObject());
    engine.RunFor(0.3);
    EXPECT_FALSE(ran);
}

TEST(Time, NextFrameAndNextStepWaits) {
    wk::Engine engine;
    Waiter& w = MakeWaiter(engine);
    w.StartRoutine(w.FrameLoop());
    engine.Frame(1.0 / 60);
    engine.Frame(1.0 / 60);
    engine.Frame(1.0 / 60);
    EXPECT_EQ(w.frames, 3);

    int afterStep = 0;
    struct StepWaiter {
        // The routine holds a reference to the caller's counter, so that variable must live as
        // long as frames are run.
        static wk::Routine Run(int& n) {
            for (;;) {
                co_await wk::NextFixedStep();
                ++n;
            }
        }
    };
    w.StartRoutine(StepWaiter::Run(afterStep));
    auto before = engine.time().fixedStepCount;
    engine.Frame(0.05);  // two or three fixed steps, by what the accumulator held
    int steps = static_cast<int>(engine.time().fixedStepCount - before);
    EXPECT_GE(steps, 2);
    EXPECT_EQ(afterStep, steps);  // resumed after every step, not once per frame
    // Without game time there is no fixed step, so the routine is not resumed.
    engine.time().timeScale = 0;
    engine.Frame(0.05);
    EXPECT_EQ(afterStep, steps);
}

TEST(Time, WallClockTextRoundTripsAndFollowsTheVirtualClock) {
    wk::Engine engine;
    wk::DateTime start = engine.WallNow();
    engine.RunFor(61);
    EXPECT_NEAR(engine.WallNow().SecondsSince(start), 61, 1);
    for (const char* text : {"2026-12-23 04:07:10", "2024-02-29 23:59:59", "1999-01-01 00:00:00"}) {
        auto d = wk::DateTime::Parse(text);
        ASSERT_TRUE(d) << text;
        EXPECT_EQ(d->ToText(), text);
        EXPECT_EQ(wk::DateTime::FromSeconds(d->ToSeconds()).ToText(), text);
    }
    // Month 13, 29 February in a year that is not a leap year, and text after a valid time are
    // refused, not adjusted.
    for (const char* bad : {"", "2026-13-01 00:00:00", "2023-02-29 10:00:00", "yesterday",
                            "2026-01-01 00:00:00 trailing"})
        EXPECT_FALSE(wk::DateTime::Parse(bad)) << bad;
    // 30 + 45 = 75 seconds, so the carry runs through minute, hour, day, month and year.
    auto d = wk::DateTime::Parse("2026-12-31 23:59:30");
    EXPECT_EQ(d->AddSeconds(45).ToText(), "2027-01-01 00:00:15");
}
