#include "level/movers/move_object_by_points.h"
#include "level/movers/portal.h"
#include "level/play_fixture.h"

using namespace playtest;

namespace {

class Movers : public PlayTest {
  protected:
    Movers() { engine.virtualFrameDelta = wk::Time::kFixedStep; }  // a frame is a step

    // At the default speed, 5 units/s: 0.1 a step.
    static json Mover(const std::string& name, const json& points, float delay) {
        return Node(
            name, {0, 0},
            {Body("Driven"),
             Box({1, 0.2f}),
             {{"type", "MoveObjectByPoints"}, {"points", points}, {"delayInPoint", delay}}});
    }
    static json Marker(const std::string& name, wk::Vec2 at) {
        return Node(name, at, json::array());
    }
    float X(const std::string& path) { return Obj(path).Position().x; }
};

TEST_F(Movers, OnePointShuttlesBetweenStartAndPointPausingAtEach) {
    // The point lies 2.05 away. At 0.1 a step the mover is 0.05 short of it after 0.4 s: that
    // step arrives (within 0.1) and still moves, to 2.1, where it pauses.
    const struct {
        const char* name;
        float delay;
        int stepsPerFrame;
        std::vector<std::tuple<double, float, float>> samples;  // time, x, tolerance
    } cases[] = {
        // Held from 0.42 until the frame after 0.93, 0.96 on the way back (1.3 at 1.1), home
        // near 1.38, held there 0.51 s, then out again.
        {"paused 0.51 s",
         0.51f,
         1,
         {{0.2, 1.0f, 0.01f},
          {0.4, 2.0f, 0.01f},
          {0.5, 2.1f, 0.01f},
          {0.92, 2.1f, 0.01f},
          {1.1, 1.3f, 0.01f},
          {1.6, 0, 0.01f},
          {1.85, 0, 0.01f},
          {2.0, 0.6f, 0.11f}}},
        // No pause, yet it stands still until its routine goes on in the next frame, after that
        // frame's steps (frames of 5 steps; the point is reached in the first step of the
        // fifth, the sixth frame still holds, the seventh moves back).
        {"no pause",
         0,
         5,
         {{0.4, 2.0f, 0.01f}, {0.5, 2.1f, 0.01f}, {0.6, 2.1f, 0.01f}, {0.7, 1.6f, 0.01f}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine.virtualFrameDelta = wk::Time::kFixedStep * c.stepsPerFrame;
        Load({Marker("P0", {2.05f, 0}), Mover("Mover", {"P0"}, c.delay)});
        EXPECT_FALSE(Obj("P0").activeSelf());  // markers are hidden in play
        const double start = Now();
        for (auto [t, x, tolerance] : c.samples) {
            engine.RunFor(start + t - Now() - 1e-9);
            EXPECT_NEAR(X("Mover"), x, tolerance) << "at " << t;
            EXPECT_NEAR(Obj("Mover").Position().y, 0, 1e-4);
        }
    }
}

TEST_F(Movers, StandsStillWhileTapsAreBlockedThenGoesOn) {
    Universe& u = Load({Marker("P0", {2, 0}), Mover("Mover", {"P0"}, 0)});
    Run(0.2);
    u.canTap = false;  // the pause menu, or the clock's win contact
    Step();
    const float held = X("Mover");
    Run(0.5);
    EXPECT_FLOAT_EQ(X("Mover"), held);
    EXPECT_EQ(Get<MoveObjectByPoints>("Mover").velocity, wk::Vec2(0, 0));
    u.canTap = true;
    Run(0.1);
    EXPECT_GT(X("Mover"), held + 0.3f);
}

TEST_F(Movers, EmptyPointEntriesAreDropped) {
    Load({Marker("P0", {2, 0}), Mover("Mover", {nullptr, "P0", nullptr}, 0),
          Mover("Idle", {nullptr, nullptr}, 0)});
    EXPECT_EQ(Get<MoveObjectByPoints>("Mover").points.size(), 1u);
    EXPECT_TRUE(Get<MoveObjectByPoints>("Idle").points.empty());
    Run(0.3);
    EXPECT_GT(X("Mover"), 1);
    EXPECT_EQ(Obj("Idle").Position(), wk::Vec2(0, 0));
}

TEST_F(Movers, MarkerDestroyedDuringPlayLeavesThePath) {
    Load({Marker("P0", {2, 0}), Marker("P1", {2, 2}), Mover("Mover", {"P0", "P1"}, 1)});
    Run(0.1);
    engine.Destroy(&Obj("P0"));
    Run(0.6);  // straight on to P1, and held there
    EXPECT_NEAR(Obj("Mover").Position().x, 2, 0.15);
    EXPECT_NEAR(Obj("Mover").Position().y, 2, 0.15);
}

class Portals : public PlayTest {
  protected:
    Universe& LoadPair(json travellers) {
        json objs = {
            Node("A", {0, 0}, {Box({1, 1}, true), {{"type", "Portal"}, {"nextPortal", "B"}}}),
            Node("B", {5, 0}, {Box({1, 1}, true), {{"type", "Portal"}, {"nextPortal", "A"}}})};
        for (auto& t : travellers) objs.push_back(t);
        return Load(objs);
    }
    wk::Vec2 Pos(const std::string& path) { return Obj(path).Position(); }
};

TEST_F(Portals, TeleportsToThePartnerKeepingVelocityAndDoesNotBounceBack) {
    LoadPair({Ball("Ball", {-2, 0}, {{{"type", "TeleportChecker"}}}), Ball("Plain", {-2, 3})});
    Get<wk::Body>("Ball").SetVelocity({4, 0});
    Get<wk::Body>("Plain").SetPosition({-2, 0.f});
    Get<wk::Body>("Plain").SetVelocity({4, 0});
    ClearSounds();
    engine.RunFor(1, [&] { return Pos("Ball").x > 4; });
    const double teleported = Now();
    EXPECT_NEAR(Pos("Ball").x, 5, 0.2);
    EXPECT_NEAR(Velocity("Ball").x, 4, 1e-3);
    EXPECT_TRUE(Get<TeleportChecker>("Ball").isTeleporting);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"portal_jump"});

    // Held inside the partner beyond the lock-out of 0.5 s: it stays there.
    Get<wk::Body>("Ball").SetVelocity({0, 0});
    Get<wk::Body>("Ball").SetPosition({5, 0});
    Run(teleported + 0.45 - Now());
    EXPECT_TRUE(Get<TeleportChecker>("Ball").isTeleporting);
    Run(0.1);
    EXPECT_FALSE(Get<TeleportChecker>("Ball").isTeleporting);
    Run(0.5);
    EXPECT_NEAR(Pos("Ball").x, 5, 1e-3);
    EXPECT_EQ(Sounds().size(), 1u);
    // Without a TeleportChecker a body passes straight through.
    EXPECT_GT(Pos("Plain").x, 1);
    EXPECT_LT(Pos("Plain").x, 5);
}

TEST_F(Portals, ReenteringThePartnerWithinTheLockOutDoesNotTeleport) {
    LoadPair({Ball("Ball", {0, 0}, {{{"type", "TeleportChecker"}}})});
    Run(0.05);
    ASSERT_NEAR(Pos("Ball").x, 5, 1e-3);
    auto& ball = Get<wk::Body>("Ball");
    ball.SetPosition({8, 0});  // out of B …
    Run(0.1);
    ball.SetPosition({5, 0});  // … and back in, 0.15 s after the teleport
    Run(0.1);
    EXPECT_NEAR(Pos("Ball").x, 5, 1e-3);
    Run(0.5);
    ball.SetPosition({8, 0});
    Run(0.1);
    ball.SetPosition({5, 0});  // re-armed: B sends it to A
    Run(0.1);
    EXPECT_NEAR(Pos("Ball").x, 0, 1e-3);
}

}  // namespace
