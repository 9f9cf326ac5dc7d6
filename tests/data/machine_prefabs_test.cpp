// The machine prefabs as shipped (data/prefabs, data/anim): each one works the way the levels
// count on, through its own colliders, zones and clips.
#include <gtest/gtest.h>

#include "level/level_fixture.h"
#include "platform/physics/collider.h"

using namespace leveltest;

namespace {

// The keys of extra replace those of the same name in the node as a whole, so extra can add a
// rotation or overrides and could also replace the position.
json Instance(const std::string& prefab, wk::Vec2 at, json extra = json::object()) {
    json node = {{"prefab", prefab}, {"position", {at.x, at.y}}};
    node.update(extra);
    return node;
}

// A clock-sized ball (12 kg, radius 0.4) with the receivers the machines act through.
json Ball(wk::Vec2 at, float gravityScale = 1) {
    return {{"name", "Ball"},
            {"position", {at.x, at.y}},
            {"components",
             {{{"type", "Body"}, {"mass", 12}, {"gravityScale", gravityScale}},
              {{"type", "CircleCollider"}, {"radius", 0.4}},
              {{"type", "PusherChecker"}},
              {{"type", "JumperChecker"}},
              {{"type", "TeleportChecker"}}}}};
}

class MachinePrefabs : public LevelTest {
  protected:
    // Calls OnTap on the object's components directly, without a pointer or a ray, so a test using
    // it doesn't show whether a tap at that spot would find the object.
    void Tap(const std::string& path) {
        for (auto& c : Obj(path).components()) c->OnTap();
    }
    wk::Vec2 BallVelocity() { return Get<wk::Body>("Ball").velocity(); }
    bool ColliderOn(const std::string& path) {
        return Get<wk::Collider>(path).isActiveAndEnabled();
    }
};

TEST_F(MachinePrefabs, PusherShovesWhatStandsAtItsPlateAndComesBackToRest) {
    // Turned to push to the right, standing on the floor with the ball at its plate.
    Load({Camera(), Block("Floor", {0, -1}, {20, 2}),
          Instance("Pusher", {-2, 0.4f}, {{"rotation", -90}}), Ball({-0.8f, 0.4f})});
    Run(0.3);
    Tap("Pusher");
    // Read before another frame runs, so the tap itself must switch the state.
    EXPECT_EQ(State("Pusher"), 1);
    Run(0.05);
    // The ball only rested on the floor until the tap, so this sideways speed comes from the push.
    EXPECT_GT(BallVelocity().x, 5);
    Run(1);
    EXPECT_EQ(State("Pusher"), 0);  // the push clip hands the pusher back
}

TEST_F(MachinePrefabs, SpringLaunchesWhatLandsOnItAndRearms) {
    Load({Camera(), Instance("Spring", {0, 0}), Ball({0, 1.5f})});
    ASSERT_EQ(Obj("Spring").tag, "jumper");
    // The ball starts 1.5 above the spring and falls, so an upward speed above 5 shows the launch.
    ASSERT_TRUE(RunUntil(1, [&] { return BallVelocity().y > 5; }));
    EXPECT_EQ(State("Spring"), 1);
    Run(0.5);  // the ball is still on its way up
    EXPECT_EQ(State("Spring"), 0);
}

TEST_F(MachinePrefabs, FanBlowsAndShowsItsStreamOnlyWhileOn) {
    // Gravity scale 0 keeps the ball from falling out of the stream, so its x speed comes from the
    // air alone.
    Load({Camera(), Instance("Fan", {0, 0}), Ball({2, 0}, 0)});
    Run(0.2);
    EXPECT_TRUE(Obj("Fan/AirFlow/Stream").activeSelf());
    EXPECT_EQ(Obj("Fan/AirFlow").layer, wk::kIgnoreRaycastLayer);  // taps reach the fan
    EXPECT_GT(BallVelocity().x, 0.5f);
    Tap("Fan");
    Run(0.1);
    EXPECT_FALSE(Obj("Fan/AirFlow/Stream").activeSelf());
    // Sampled after the fan has been off for 0.1 s; an equal speed 0.2 s later shows that nothing
    // pushes the ball any more.
    const float drifting = BallVelocity().x;
    Run(0.2);
    EXPECT_FLOAT_EQ(BallVelocity().x, drifting);
}

TEST_F(MachinePrefabs, HazardsKillOnlyWhileOn) {
    // Each half lasts 0.5 s. The checks fall at 0.25 s and at 0.25 + 0.5 = 0.75 s, the middle of
    // the On and Off halves, so a frame more or less doesn't change the result.
    const json schedule = {
        {"timers", {{{"timerType", "On"}, {"time", 0.5}}, {{"timerType", "Off"}, {"time", 0.5}}}}};
    Load({Camera(), Instance("Spike", {-3, 0}, {{"overrides", {{"Spike", schedule}}}}),
          Instance("ElectricBarrier", {3, 0}, {{"overrides", {{"Electricity_door", schedule}}}})});
    EXPECT_EQ(Obj("Spike/Spikes").tag, "spyke");
    EXPECT_EQ(Obj("ElectricBarrier/Current").tag, "electricity");
    Run(0.25);  // both on
    EXPECT_TRUE(ColliderOn("Spike/Spikes"));
    EXPECT_TRUE(ColliderOn("ElectricBarrier/Current"));
    EXPECT_TRUE(Obj("ElectricBarrier/Spark").activeSelf());
    Run(0.5);  // both off
    EXPECT_EQ(State("Spike"), 0);
    EXPECT_FALSE(ColliderOn("Spike/Spikes"));
    EXPECT_TRUE(ColliderOn("Spike"));  // the base stays to stand on
    EXPECT_FALSE(ColliderOn("ElectricBarrier/Current"));
    EXPECT_FALSE(Obj("ElectricBarrier/Spark").activeSelf());
}

TEST_F(MachinePrefabs, AButtonHoldsOpenTheDoorsOfItsColourOnly) {
    Load({Camera(), Instance("ButtonRed", {0, 0}), Instance("DoorRed", {3, 1}),
          Instance("DoorBlue", {5, 1}), Ball({0, 1})});
    ASSERT_TRUE(RunUntil(1, [&] { return State("ButtonRed") == 1; }));
    Run(0.1);
    EXPECT_EQ(State("DoorRed"), 1);
    EXPECT_FALSE(ColliderOn("DoorRed"));
    EXPECT_TRUE(ColliderOn("DoorBlue"));
    // Taking the ball out of the scene releases the button, which must then let the red door close
    // again.
    Obj("Ball").SetActive(false);
    Run(0.1);
    EXPECT_EQ(State("ButtonRed"), 0);
    EXPECT_TRUE(ColliderOn("DoorRed"));
}

TEST_F(MachinePrefabs, PortalsPassAnObjectToTheirPartner) {
    Load({Camera(),
          Instance("PortalA", {0, 0}, {{"overrides", {{"Portal", {{"nextPortal", "PortalB"}}}}}}),
          Instance("PortalB", {6, 3}, {{"overrides", {{"Portal", {{"nextPortal", "PortalA"}}}}}}),
          Ball({0, 1.5f})});
    // The ball drops at x = 0 with no sideways speed, so x above 5 means it came out at PortalB,
    // which stands at (6, 3). Stopping at that moment leaves it little time to fall before its
    // height is checked.
    ASSERT_TRUE(RunUntil(1, [&] { return Obj("Ball").Position().x > 5; }));
    EXPECT_NEAR(Obj("Ball").Position().y, 3, 0.3);
}

TEST_F(MachinePrefabs, MoverRidesToItsWaypointsWithTheMarkersHidden) {
    Load({Camera(), Instance("Waypoint", {4, 0}, {{"name", "Stop"}}),
          Instance("Mover", {0, 0},
                   {{"overrides",
                     {{"MoveObjectByPoints",
                       {{"points", {"Stop"}}, {"speed", 4}, {"delayInPoint", 0.5}}}}}})});
    EXPECT_EQ(Get<wk::Body>("Mover").kind(), wk::BodyKind::Driven);
    EXPECT_FALSE(Obj("Stop").activeSelf());
    // 4 units at speed 4 take 1 s, and the stop lasts 0.5 s, until about 1.5 s. At 1.2 s the mover
    // is waiting at the point.
    Run(1.2);
    EXPECT_NEAR(Obj("Mover").Position().x, 4, 0.15);
}

}  // namespace
