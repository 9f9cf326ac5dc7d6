#include <cmath>

#include "level/mechanisms/elevator.h"
#include "level/mechanisms/fan.h"
#include "level/mechanisms/jumper.h"
#include "level/mechanisms/pusher.h"
#include "level/play_fixture.h"
#include "platform/core/event.h"

using namespace playtest;

namespace {

class Mechanisms : public PlayTest {};

struct FirstTapCase {
    const char* type;
    bool canTap;
    bool counts;        // becomes the level's first tap and starts the countdown
    const char* sound;  // played by the tap, or ""
};

TEST_F(Mechanisms, WhichTapsCountAsTheFirstTap) {
    const FirstTapCase cases[] = {
        {"Mechanism", true, true, ""},
        {"Mechanism", false, true, ""},
        {"Pusher", true, true, ""},
        {"Pusher", false, false, ""},
        {"Fan", true, true, "fan_off"},
        {"Fan", false, false, ""},
        {"Elevator", true, false, "elevator_click"},
        {"Elevator", false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) +
                     (c.canTap ? " with taps allowed" : " with taps blocked"));
        Universe& u =
            Load({Node("M", {0, 0},
                       {Body("Static"), Box({1, 1}), {{"type", "Animator"}}, {{"type", c.type}}})});
        u.canTap = c.canTap;
        u.currTimer = 5;
        ClearSounds();
        Tap("M");
        EXPECT_EQ(u.firstTap, c.counts);
        Run(1.5);
        EXPECT_EQ(u.currTimer, c.counts ? 4 : 5);
        std::vector<std::string> expected;
        if (*c.sound) expected.push_back(c.sound);
        EXPECT_EQ(Sounds(), expected);
    }
}

// A pusher whose trigger zone holds a floating ball with a PusherChecker.
json PusherScene(float rotation) {
    json pusher =
        Node("Pusher", {0, 0}, {Body("Static"), {{"type", "Animator"}}, {{"type", "Pusher"}}},
             {Node("Zone", {0, 0}, {Box({3, 3}, true)})});
    pusher["rotation"] = rotation;
    // 5 kg: Box2D caps speeds at 100 units/s (2 units a step), so keep the push below that.
    return {pusher, Ball("Ball", {0.5f, 0.5f}, {{{"type", "PusherChecker"}}}, 5)};
}

TEST_F(Mechanisms, PusherPushesAlongItsLocalUpWithForce5500) {
    const float s30 = std::sin(30 * 3.14159265f / 180), c30 = std::cos(30 * 3.14159265f / 180);
    const struct {
        float rotation;
        wk::Vec2 direction;
    } cases[] = {{0, {0, 1}}, {90, {-1, 0}}, {180, {0, -1}}, {-90, {1, 0}}, {30, {-s30, c30}}};
    for (const auto& c : cases) {
        SCOPED_TRACE("rotation " + std::to_string(c.rotation));
        Load(PusherScene(c.rotation));
        Run(0.1);
        ASSERT_EQ(Get<Pusher>("Pusher").currentObject, &Obj("Ball"));
        Get<wk::Body>("Ball").SetVelocity({3, 3});  // the push starts from rest
        Tap("Pusher");
        EXPECT_EQ(State("Pusher"), 1);
        EXPECT_EQ(Get<Pusher>("Pusher").currentObject, nullptr);
        Step();
        // 5 kg, one step of 0.02 s: Δv = F / 5 × 0.02.
        wk::Vec2 v = Velocity("Ball");
        EXPECT_NEAR(v.Length(), 5500 / 5 * 0.02, 0.01);
        EXPECT_NEAR(v.x / v.Length(), c.direction.x, 1e-4);
        EXPECT_NEAR(v.y / v.Length(), c.direction.y, 1e-4);
        wk::CallOperation(Obj("Pusher"), "ReturnState");
        EXPECT_EQ(State("Pusher"), 0);
    }
}

TEST_F(Mechanisms, PusherForgetsWhatLeftItsZoneButNotAnEndedContact) {
    Load(PusherScene(0));
    Run(0.1);
    Get<wk::Body>("Ball").SetVelocity({10, 0});
    Run(0.3);  // out of the zone
    Tap("Pusher");
    EXPECT_EQ(State("Pusher"), 1);  // the piston still moves
    Step();
    EXPECT_NEAR(Velocity("Ball").x, 10, 1e-3);
    EXPECT_NEAR(Velocity("Ball").y, 0, 1e-3);

    // A solid plate the ball touched once: the ball stays remembered wherever it goes. Its
    // collider sits on a child; what is remembered is the body's object, with the receiver.
    Load({Node("Pusher", {0, 0},
               {Body("Static"), Box({2, 0.5f}), {{"type", "Animator"}}, {{"type", "Pusher"}}}),
          Node("Ball", {0, 0.5f}, {Body("Dynamic", 0, 5), {{"type", "PusherChecker"}}},
               {Node("Shell", {0, 0}, {Circle(0.25f)})})});
    Run(0.1);
    Get<wk::Body>("Ball").SetPosition({8, 8});
    Run(0.1);
    ASSERT_EQ(Get<Pusher>("Pusher").currentObject, &Obj("Ball"));
    Tap("Pusher");
    Step();
    EXPECT_NEAR(Velocity("Ball").y, 22, 0.01);
}

TEST_F(Mechanisms, FanAirFlowPushesOnlyWhileOn) {
    // Turned a quarter: the flow, which blows along the fan's +x, now blows up.
    // The animator listed after the fan still shows the fan's first state.
    json fan =
        Node("Fan", {0, 0},
             {Body("Static"), Box({0.5f, 0.5f}), {{"type", "Fan"}}, {{"type", "Animator"}}},
             {Node("Flow", {2, 0}, {Box({3, 1}, true), {{"type", "AirFlow"}, {"force", 10}}})});
    fan["rotation"] = 90;
    fan["children"][0]["layer"] = "Ignore Raycast";
    Load({fan, Ball("Ball", {0, 2})});
    EXPECT_EQ(State("Fan"), 1);
    Run(0.1);
    ASSERT_EQ(Get<AirFlow>("Fan/Flow").bodiesInside(), 1u);
    auto& ball = Get<wk::Body>("Ball");
    ball.SetVelocity({0, 0});
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_NEAR(ball.velocity().x, 0, 1e-4);
    EXPECT_NEAR(ball.velocity().y, 5 * 10 * 0.02, 1e-4);

    ClearSounds();
    Tap("Fan");
    EXPECT_FALSE(Get<Fan>("Fan").isOn);
    EXPECT_EQ(State("Fan"), 0);
    ball.SetVelocity({0, 0});
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_EQ(ball.velocity(), wk::Vec2(0, 0));

    Tap("Fan");
    EXPECT_EQ(State("Fan"), 1);
    Step();
    EXPECT_NEAR(ball.velocity().y, 10 * 0.02, 1e-4);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"fan_off", "fan_on"}));

    // Out of the zone, the flow lets go.
    ball.SetPosition({5, 2});
    Run(0.1);
    EXPECT_EQ(Get<AirFlow>("Fan/Flow").bodiesInside(), 0u);
    ball.SetVelocity({0, 0});
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_EQ(ball.velocity(), wk::Vec2(0, 0));

    // The flow follows the animation "state", whoever sets it.
    Get<wk::Animator>("Fan").SetState(0);
    EXPECT_EQ(Get<AirFlow>("Fan/Flow").CurrentForce(), wk::Vec2(0, 0));
}

TEST_F(Mechanisms, BeltDrivesItsRiderAndFlipsOnTap) {
    Load({Node("Belt", {0, 0},
               {Body("Static"),
                Box({6, 0.5f}),
                {{"type", "Animator"}, {"controller", "TestBelt"}},
                {{"type", "Elevator"}}}),
          Node("Rider", {0, 0.6f}, {Body(), Box({0.5f, 0.5f}), {{"type", "ElevatorChecker"}}})});
    auto& belt = Get<wk::Animator>("Belt");
    EXPECT_EQ(State("Belt"), 0);
    EXPECT_DOUBLE_EQ(belt.clipTime(), 5);  // its clip already run on by 5 s
    Run(0.3);
    EXPECT_TRUE(Get<ElevatorChecker>("Rider").move);
    // Driven along the belt at 3 units/s, and level: its vertical speed is set to 0 as well.
    Get<wk::Body>("Rider").SetVelocity({0, 2});
    engine.Frame();
    EXPECT_EQ(Velocity("Rider"), wk::Vec2(-3, 0));
    ClearSounds();
    Tap("Belt");
    EXPECT_FALSE(Get<Elevator>("Belt").isLeft);
    EXPECT_EQ(State("Belt"), 1);
    EXPECT_EQ(belt.clipState(), 1);
    EXPECT_DOUBLE_EQ(belt.clipTime(), 5);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"elevator_click"});
    engine.Frame();
    EXPECT_EQ(Velocity("Rider"), wk::Vec2(3, 0));
    wk::CallOperation(Obj("Belt"), "CheckElevator");
    EXPECT_EQ(State("Belt"), 1);
}

TEST_F(Mechanisms, LeavingOneOfTwoBeltsStopsTheRide) {
    Load({Node("Left", {-1.5f, 0}, {Body("Static"), Box({3, 0.5f}), {{"type", "Elevator"}}}),
          Node("Right", {1.5f, 0}, {Body("Static"), Box({3, 0.5f}), {{"type", "Elevator"}}}),
          Node("Rider", {0.3f, 0.5f}, {Body(), Box({0.5f, 0.5f}), {{"type", "ElevatorChecker"}}})});
    Run(0.05);
    ASSERT_TRUE(Get<ElevatorChecker>("Rider").move);
    // Driven left, it comes off the right belt while still on the left one.
    auto& rider = Get<ElevatorChecker>("Rider");
    engine.RunFor(2, [&] { return !rider.move; });
    ASSERT_FALSE(rider.move);
    auto* leftCollider = Obj("Left").GetComponent<wk::Collider>();
    EXPECT_TRUE(Obj("Rider").GetComponent<wk::Collider>()->IsTouching(*leftCollider));
    EXPECT_EQ(Get<ElevatorChecker>("Rider").elevator, nullptr);
}

TEST_F(Mechanisms, SpringPadRelaunchesARestingObjectEvery100ms) {
    Load({Node("Pad", {0, 0},
               {Body("Static"), Box({2, 0.5f}), {{"type", "Animator"}}, {{"type", "Jumper"}}}, {},
               "jumper"),
          Node("Box", {0, 0.5f},
               {Body("Dynamic", 1, 5),
                Box({0.5f, 0.5f}),
                {{"type", "JumperChecker"}, {"powerOfJump", 0}}}),
          // Ground that is not tagged as a pad launches nothing.
          Node("Ground", {5, 0}, {Body("Static"), Box({2, 0.5f}), {{"type", "Jumper"}}}),
          Node("Idle", {5, 0.5f},
               {Body("Dynamic", 1, 5), Box({0.5f, 0.5f}), {{"type", "JumperChecker"}}})});
    auto& checker = Get<JumperChecker>("Box");
    std::vector<double> launches;
    bool was = false;
    while (Now() < 1.5) {
        engine.Frame();
        if (checker.jumped && !was) launches.push_back(Now());
        was = checker.jumped;
    }
    EXPECT_TRUE(checker.collJumper);
    // The lock-out ends on the first frame 0.1 s on, and the next frame launches again.
    const double frame = engine.virtualFrameDelta;
    ASSERT_GE(launches.size(), 11u);
    for (std::size_t i = 1; i < launches.size(); ++i) {
        EXPECT_GE(launches[i] - launches[i - 1], 0.1 - 1e-9);
        EXPECT_LE(launches[i] - launches[i - 1], 0.1 + 2 * frame + 1e-9);
    }
    EXPECT_EQ(Get<JumperChecker>("Idle").jumper, nullptr);
    EXPECT_EQ(Velocity("Idle"), wk::Vec2(0, 0));
    EXPECT_EQ(State("Pad"), 1);
    wk::CallOperation(Obj("Pad"), "ReturnState");
    EXPECT_EQ(State("Pad"), 0);

    // With power: the box is stopped (it was sliding), then pushed up by 5500 N for one step.
    checker.powerOfJump = 55;
    while (checker.jumped) engine.Frame();
    Get<wk::Body>("Box").SetVelocity({2, 0});
    while (!checker.jumped) engine.Frame();
    Step();
    EXPECT_NEAR(Velocity("Box").x, 0, 1e-3);
    const float launched = Velocity("Box").y;
    EXPECT_NEAR(launched, (5500 / 5 - 9.81f) * 0.02f, 0.05);
    // Off the pad it is not launched again: it only slows under gravity.
    Run(0.3);
    EXPECT_NEAR(Velocity("Box").y, launched - 9.81f * 0.3f, 0.05);
}

TEST_F(Mechanisms, SpringPadLaunchesAlongItsLocalUp) {
    // Turned a quarter, the pad launches to the left; a ball touching its face.
    json pad =
        Node("Pad", {0, 0}, {Body("Static"), Box({2, 0.5f}), {{"type", "Jumper"}}}, {}, "jumper");
    pad["rotation"] = 90;
    Load({pad, Ball("Ball", {-0.49f, 0}, {{{"type", "JumperChecker"}}}, 5)});
    ASSERT_TRUE(RunUntil(0.5, [&] { return Get<JumperChecker>("Ball").jumped; }));
    Step();
    EXPECT_NEAR(Velocity("Ball").x, -5500 / 5 * 0.02, 0.05);
    EXPECT_NEAR(Velocity("Ball").y, 0, 0.05);
}

}  // namespace
