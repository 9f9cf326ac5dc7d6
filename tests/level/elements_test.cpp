// Breakable elements: taps that remove ice and sand, the first counting tap, contact sounds.
#include "level/elements.h"

#include "level_fixture.h"
#include "platform/physics/collision.h"

using namespace leveltest;

namespace {
// A block of the given element type, standing on its own static body, with the clock on top.
json Element(const std::string& type, wk::Vec2 at) {
    json element = {{"type", type}};
    if (type == "Ice" || type == "Sand") element["burst_fx"] = "TestBurst";
    return {{"name", type},
            {"position", {at.x, at.y}},
            {"components", {{{"type", "BoxCollider"}, {"size", {2, 0.5}}}, element}}};
}
}  // namespace

TEST_F(LevelTest, TappingIceOrSandRemovesItAndStartsTheCountdown) {
    for (std::string type : {"Ice", "Sand"}) {
        SCOPED_TRACE(type);
        ClearSounds();
        Universe& u = Load({Camera(), Block("Floor", {0, -3}, {20, 1}), Element(type, {1, 0.5f}),
                            Clock({1, 1.15f})});
        u.currTimer = 5;
        Run(0.5);  // the clock settles on the block
        float restingY = Obj("Alarmy").Position().y;
        TapAt({1.5f, 0.5f});
        EXPECT_FALSE(Obj(type).activeSelf());
        EXPECT_TRUE(u.firstTap);
        std::string lower = type == "Ice" ? "ice" : "sand";
        EXPECT_EQ(Sounds(), std::vector<std::string>{"break_" + lower});
        wk::GameObject* cloud = engine.Find("TestBurst(Clone)");
        ASSERT_NE(cloud, nullptr);
        EXPECT_EQ(cloud->Position(), wk::Vec2(1, 0.5f));  // where the block was
        wk::Handle<wk::GameObject> cloudHandle(cloud);
        Run(0.9);
        EXPECT_TRUE(cloudHandle);
        EXPECT_EQ(u.currTimer, 5);
        Run(0.2);
        EXPECT_FALSE(cloudHandle);                               // the burst is gone after a second
        EXPECT_LT(Obj("Alarmy").Position().y, restingY - 0.5f);  // what rested on it fell
        EXPECT_EQ(u.currTimer, 4);
    }
}

TEST_F(LevelTest, WhileTapsAreBlockedOnlyWoodCountsAsTheFirstTap) {
    struct Case {
        const char* type;
        bool stays, counts;
    };
    for (Case c : {Case{"Ice", true, false}, Case{"Sand", true, false}, Case{"Wood", true, true}}) {
        SCOPED_TRACE(c.type);
        ClearSounds();
        Universe& u = Load({Camera(), Element(c.type, {0, 0})});
        u.canTap = false;  // the clock's opening
        u.currTimer = 5;
        TapAt({0, 0});
        EXPECT_EQ(Obj(c.type).activeSelf(), c.stays);
        EXPECT_EQ(u.firstTap, c.counts);
        EXPECT_TRUE(Sounds().empty());
        Run(1.1);
        EXPECT_EQ(u.currTimer, c.counts ? 4 : 5);
    }
}

TEST_F(LevelTest, OnlyTheFirstCountingTapStartsTheCountdown) {
    // Wood and plain mechanisms count even while taps are blocked, so they can be tapped after
    // the win contact has stopped the countdown: that must not start it again.
    for (std::string type : {"Wood", "Mechanism"}) {
        SCOPED_TRACE(type);
        Universe& u = Load({Camera(), Element(type, {0, 0})});
        u.currTimer = 5;
        TapAt({0, 0});
        Run(1.1);
        ASSERT_EQ(u.currTimer, 4);
        u.timerStop = true;  // the win contact
        u.canTap = false;
        Run(1.1);  // the waiting tick still counts; then the chain ends
        ASSERT_EQ(u.currTimer, 3);
        TapAt({0, 0});
        Run(2.1);
        EXPECT_EQ(u.currTimer, 3);
    }
}

TEST_F(LevelTest, IceAndWoodSoundWhenTheyStrikeFasterThanTwo) {
    struct Case {
        const char* type;
        float speed;
        const char* sound;  // "": none
    };
    for (Case c : {Case{"Ice", 1.5f, ""}, Case{"Ice", 3, "contact_ice"},
                   Case{"Wood", 3, "contact_wood"}, Case{"Sand", 3, ""}}) {
        SCOPED_TRACE(testing::Message() << c.type << " at " << c.speed);
        ClearSounds();
        json wall = Block("Wall", {3, 0}, {1, 10});
        wall["components"][0]["bounciness"] = 1;
        json block = Element(c.type, {0, 0});
        block["components"][0]["bounciness"] = 1;
        block["components"].push_back(
            {{"type", "Body"}, {"gravityScale", 0}, {"fixedRotation", true}});
        Load({Camera(), wall, block});
        Get<wk::Body>(c.type).SetVelocity({c.speed, 0});
        Run(1.5);
        if (*c.sound)
            EXPECT_EQ(Sounds(), std::vector<std::string>{c.sound});
        else
            EXPECT_TRUE(Sounds().empty());
    }
    // Exactly 2 is not faster than 2.
    ClearSounds();
    json ice = Element("Ice", {0, 0});
    ice["components"].push_back({{"type", "Body"}, {"gravityScale", 0}});
    Load({Camera(), ice});
    Get<wk::Body>("Ice").SetVelocity({2, 0});
    Get<Ice>("Ice").OnCollisionEnter(wk::Collision{});
    EXPECT_TRUE(Sounds().empty());
}
