// The clock in the real physics world: the win contact and the win sequence, deadly contacts,
// impact feedback, the coffee, the fragments; and the impact effects of other blocks.
#include "level/alarmy.h"

#include "level/alarmy_effects.h"
#include "level/impact_rules.h"
#include "level_fixture.h"
#include "platform/core/event.h"
#include "platform/device/random.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"

using namespace leveltest;

namespace {
const wk::Vec2 kFloorAt{0, -1}, kFloorSize{20, 1};  // top at y = -0.5

// A clock that floats (no gravity) and flies off at `velocity`.
json FlyingClock(wk::Vec2 at, float bounciness) {
    json c = Clock(at, bounciness);
    c["components"][0]["gravityScale"] = 0;
    return c;
}

// A clock standing at an angle: the win and the deadly contacts set it upright.
json TiltedClock(wk::Vec2 at) {
    json c = Clock(at);
    c["rotation"] = 30;
    return c;
}

// A static body whose one collider sits on a child: the body's object and the collider's own
// object carry tags of their own.
json TaggedParts(const std::string& bodyTag, const std::string& colliderTag, wk::Vec2 at,
                 wk::Vec2 size, bool trigger = false) {
    return {{"name", "Hazard"},
            {"tag", bodyTag},
            {"position", {at.x, at.y}},
            {"components", {{{"type", "Body"}, {"kind", "Static"}}}},
            {"children", {Block("Part", {0, 0}, size, colliderTag, trigger)}}};
}

// An elastic wall: with the elastic clock or block, a bounce keeps the speed.
json ElasticWall(wk::Vec2 at, wk::Vec2 size) {
    json w = Block("Wall", at, size);
    w["components"][0]["bounciness"] = 1;
    return w;
}
}  // namespace

class AlarmyTest : public LevelTest {
  protected:
    Alarmy& clock() { return Get<Alarmy>("Alarmy"); }
    wk::Body& body() { return Get<wk::Body>("Alarmy"); }
};

TEST_F(AlarmyTest, RestingInTheMonstersZoneWinsThroughTheAnimationChain) {
    Universe& u = Load({Camera(),
                        Block("Floor", kFloorAt, kFloorSize),
                        TiltedClock({0, 2}),
                        Monster({0, 0.5f}, {2, 2}),
                        {{"name", "Coffee"},
                         {"tag", "coffee"},
                         {"position", {0, 1}},
                         {"components",
                          {{{"type", "BoxCollider"}, {"size", {1, 0.5}}, {"isTrigger", true}},
                           {{"type", "Animator"}},
                           {{"type", "Coffee"}}}}}});
    wk::GameObject& cam = Obj("Camera");
    ASSERT_TRUE(RunUntil(2, [&] { return clock().isWin; }));
    EXPECT_FALSE(u.canTap);
    EXPECT_TRUE(u.timerStop);
    EXPECT_FALSE(u.isWin);  // the level's win comes from the monster
    EXPECT_EQ(body().kind(), wk::BodyKind::Static);
    EXPECT_FLOAT_EQ(Obj("Alarmy").Rotation(), 0);
    EXPECT_EQ(State("Alarmy"), Alarmy::kWon);
    EXPECT_TRUE(u.isCollectedCoffee);
    EXPECT_EQ(State("Coffee"), 1);

    // The camera glides towards (clock x − 1, clock y + 2, −10) and its size towards 3.5, each
    // frame by the frame's share of the way: a frame of 0.1 s goes a tenth of it.
    auto& camera = Get<wk::Camera>("Camera");
    for (int frame = 0; frame < 3; ++frame) {
        const wk::Vec2 target = Obj("Alarmy").Position() + wk::Vec2{-1, 2};
        const wk::Vec2 p = cam.Position();
        const float size = camera.size, z = cam.z;
        engine.Frame(0.1);
        EXPECT_NEAR(cam.Position().x, p.x + (target.x - p.x) * 0.1f, 1e-4);
        EXPECT_NEAR(cam.Position().y, p.y + (target.y - p.y) * 0.1f, 1e-4);
        EXPECT_NEAR(cam.z, z + (-10 - z) * 0.1f, 1e-4);
        EXPECT_NEAR(camera.size, size + (3.5f - size) * 0.1f, 1e-4);
    }
    // ... but not while game time stands still.
    engine.time().timeScale = 0;
    wk::Vec2 frozen = cam.Position();
    Run(0.2);
    EXPECT_EQ(cam.Position(), frozen);
    engine.time().timeScale = 1;

    // Clock's win clip → Monster.Wakeup → monster's clip → Monster.Win → resolution.
    ASSERT_TRUE(RunUntil(2, [&] { return !outcomes.empty(); }));
    EXPECT_EQ(State("Monster"), 1);
    EXPECT_EQ(outcomes[0].kind, LevelOutcome::Kind::Win);
    EXPECT_TRUE(outcomes[0].coffee);
}

TEST_F(AlarmyTest, PassingThroughTheZoneWinsOnLandingElsewhere) {
    // The clock rests on a ledge above the monster's zone; the ledge goes, and the clock falls
    // through the zone touching nothing.
    Load({Camera(), Block("Floor", kFloorAt, kFloorSize), Block("Ledge", {0, 2.5f}, {2, 0.5f}),
          Clock({0, 3.2f}), Monster({0, 1.5f}, {2, 0.5f})});
    Run(0.5);
    ASSERT_EQ(clock().floorCollided, 1);
    Obj("Ledge").SetActive(false);  // tapped away, say
    Run(0.05);
    EXPECT_EQ(clock().floorCollided, 0);
    ASSERT_TRUE(RunUntil(2, [&] { return clock().monsterCollided == 1; }));
    EXPECT_FALSE(clock().isWin);
    ASSERT_TRUE(RunUntil(2, [&] { return clock().isWin; }));
    EXPECT_LT(Obj("Alarmy").Position().y, 0.f);  // on the floor, below the zone
}

TEST_F(AlarmyTest, TouchingOnlyTheMonstersOwnBodyIsNoWin) {
    // What counts as ground goes by the tag of the collider's own object, not of its body's.
    const struct {
        const char* name;
        json ground;
        bool wins;
    } cases[] = {
        {"the monster's collider", Block("MonsterBody", kFloorAt, kFloorSize, "monster"), false},
        {"a monster collider on an untagged body", TaggedParts("", "monster", kFloorAt, kFloorSize),
         false},
        {"an untagged collider on the monster's body",
         TaggedParts("monster", "", kFloorAt, kFloorSize), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load({Camera(), c.ground, Clock({0, 1}), Monster({0, 0.5f}, {2, 2})});
        Run(2);
        EXPECT_EQ(clock().monsterCollided, 1);
        EXPECT_EQ(clock().isWin, c.wins);
        if (!c.wins) {
            EXPECT_EQ(clock().floorCollided, 0);
        }
    }
}

TEST_F(AlarmyTest, SpikesAndElectricityStopTheClockAndLoseTheLevel) {
    // Spikes go by the tag of the collider's own object, electricity by the tag of the body's
    // object; a zone goes by its collider's own object, and a trigger zone of electricity kills
    // as a solid one does.
    struct Case {
        const char* name;
        json hazard;
        int state;  // 0: the clock lives on and rests there
    };
    const Case cases[] = {
        {"spike", Block("Spikes", kFloorAt, kFloorSize, "spyke"), Alarmy::kSpiked},
        {"spike collider on an untagged body", TaggedParts("", "spyke", kFloorAt, kFloorSize),
         Alarmy::kSpiked},
        {"untagged collider on a spike body", TaggedParts("spyke", "", kFloorAt, kFloorSize), 0},
        {"electric floor", Block("Electric", kFloorAt, kFloorSize, "electricity"),
         Alarmy::kElectrocuted},
        {"electric zone", Block("Electric", {0, 0}, {2, 1}, "electricity", true),
         Alarmy::kElectrocuted},
        {"electric body, untagged collider", TaggedParts("electricity", "", kFloorAt, kFloorSize),
         Alarmy::kElectrocuted},
        {"electric collider on an untagged body",
         TaggedParts("", "electricity", kFloorAt, kFloorSize), 0},
        {"electric zone on an untagged body", TaggedParts("", "electricity", {0, 0}, {2, 1}, true),
         Alarmy::kElectrocuted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        outcomes.clear();
        Universe& u =
            Load({Camera(), Block("Floor", {0, -3}, kFloorSize), TiltedClock({0, 1}), c.hazard});
        if (c.state == 0) {
            Run(2);
            EXPECT_EQ(State("Alarmy"), 0);
            EXPECT_TRUE(u.canTap);
            EXPECT_EQ(body().kind(), wk::BodyKind::Dynamic);
            EXPECT_FALSE(Get<wk::Collider>("Alarmy").isTrigger());
            EXPECT_EQ(clock().floorCollided, 1);
            EXPECT_TRUE(outcomes.empty());
            continue;
        }
        ASSERT_TRUE(RunUntil(2, [&] { return State("Alarmy") == c.state; }));
        EXPECT_FALSE(u.canTap);
        EXPECT_EQ(body().kind(), wk::BodyKind::Static);
        EXPECT_FLOAT_EQ(Obj("Alarmy").Rotation(), 0);
        EXPECT_TRUE(Get<wk::Collider>("Alarmy").isTrigger());
        // The death clip ends in the loss (Lose at once, or DoPop and the fragments' 0.5 s).
        ASSERT_TRUE(RunUntil(2, [&] { return !outcomes.empty(); }));
        EXPECT_EQ(outcomes[0].kind, LevelOutcome::Kind::Lose);
    }
}

TEST_F(AlarmyTest, AClockKilledAfterPassingTheMonsterDoesNotWin) {
    // Through the monster's zone straight onto spikes: the spike is something to rest on, but a
    // dead clock stays dead.
    Load({Camera(), Block("Spikes", kFloorAt, kFloorSize, "spyke"), Clock({0, 3}),
          Monster({0, 1}, {2, 1})});
    ASSERT_TRUE(RunUntil(3, [&] { return !outcomes.empty(); }));
    EXPECT_EQ(outcomes[0].kind, LevelOutcome::Kind::Lose);
    EXPECT_FALSE(clock().isWin);
    EXPECT_EQ(State("Monster"), 0);
}

TEST_F(AlarmyTest, ClipEventsOpenPlayAndResetTheBurst) {
    Universe& u = Load({Camera(), Clock({0, 0})});
    u.canTap = false;  // inside the game, until the clock's opening clip says so
    wk::CallOperation(Obj("Alarmy"), "LetsPlay");
    EXPECT_TRUE(u.canTap);
    Get<wk::Animator>("Alarmy/Burst").SetState(2);
    Get<AlarmyFX>("Alarmy/Burst").SetState();
    EXPECT_EQ(State("Alarmy/Burst"), 0);
}

TEST_F(AlarmyTest, ImpactBandsFollowTheSpeedAfterTheBounce) {
    struct Case {
        float speed;
        int burst;  // -1: no burst, no sound
    };
    for (Case c : {Case{3, -1}, Case{5, 0}, Case{7, 1}, Case{9, 2}, Case{12, 3}}) {
        SCOPED_TRACE(c.speed);
        ClearSounds();
        // An elastic clock flying into a wall keeps its speed through the bounce.
        Load({Camera(), ElasticWall({3, 0}, {1, 10}), FlyingClock({0, 0}, 1)});
        Get<wk::Animator>("Alarmy/Burst").SetState(-1);
        body().SetVelocity({c.speed, 0});
        ASSERT_TRUE(RunUntil(1, [&] { return clock().floorCollided > 0; }));
        EXPECT_EQ(State("Alarmy/Burst"), c.burst);
        if (c.burst < 0)
            EXPECT_TRUE(Sounds().empty());
        else
            EXPECT_EQ(Sounds(),
                      std::vector<std::string>{"contact_alarmy_" + std::to_string(c.burst)});
    }
}

TEST(AlarmyImpactBand, EdgesBelongToTheLowerBand) {
    struct Case {
        float speed;
        int band;
    };
    for (Case c : {Case{4, -1}, Case{4.01f, 0}, Case{6, 0}, Case{6.01f, 1}, Case{8, 1}, Case{10, 2},
                   Case{10.01f, 3}}) {
        SCOPED_TRACE(c.speed);
        auto band = AlarmyImpactBand(c.speed);
        EXPECT_EQ(band ? band->state : -1, c.band);
        if (band) {
            EXPECT_EQ(band->sound, "contact_alarmy_" + std::to_string(c.band));
        }
    }
}

TEST_F(AlarmyTest, TheBurstPointsAtTheContactSide) {
    struct Case {
        const char* side;
        wk::Vec2 wallAt, wallSize;
        float wallRotation;
        wk::Vec2 velocity;
        float angle;
    };
    const Case cases[] = {
        {"right", {2, 0}, {1, 10}, 0, {5, 0}, 90},
        {"left", {-2, 0}, {1, 10}, 0, {-5, 0}, -90},
        {"above", {0, 2}, {10, 1}, 0, {0, 5}, 180},
        {"below", {0, -2}, {10, 1}, 0, {0, -5}, 0},
        {"below right", {2, -2}, {3, 3}, 45, {4, -4}, 45},  // a face turned up-left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        json wall = Block("Wall", c.wallAt, c.wallSize);
        wall["rotation"] = c.wallRotation;
        json tilted = FlyingClock({0, 0}, 0);
        tilted["rotation"] = 30;  // the burst's turn is a world turn, not one added to the clock's
        Load({Camera(), wall, tilted});
        clock().localRotFX = 999;
        body().SetVelocity(c.velocity);
        ASSERT_TRUE(RunUntil(1, [&] { return clock().localRotFX != 999; }));
        EXPECT_FLOAT_EQ(clock().localRotFX, c.angle);
        engine.Frame();
        EXPECT_FLOAT_EQ(Obj("Alarmy/Burst").Rotation(), c.angle);  // whatever the clock's spin
    }
}

TEST(AlarmyBurstAngle, ThreeRowsByHeightThreeColumnsBySide) {
    struct Case {
        double dx, dy;
        float angle;
    };
    for (Case c :
         {Case{-0.3, -0.3, -45}, Case{-0.3, 0, -90}, Case{-0.3, 0.3, -135}, Case{0.3, -0.3, 45},
          Case{0.3, 0.2, 90}, Case{0.3, -0.2, 90}, Case{0.3, 0.3, 135}, Case{0, -0.3, 0},
          Case{0.1, 0, 0}, Case{-0.1, 0, 0}, Case{-0.05, 0.3, 180}}) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        EXPECT_FLOAT_EQ(AlarmyBurstAngle(c.dx, c.dy), c.angle);
    }
}

TEST_F(AlarmyTest, FragmentsFlyAndTheLossFollowsHalfASecondLater) {
    for (int parts : {2, 0}) {
        SCOPED_TRACE(parts);
        outcomes.clear();
        json clockJson = Clock({0, 0});
        clockJson["components"][0]["kind"] = "Static";
        json& pop = clockJson["children"][1];
        for (int i = 0; i < parts; ++i) {
            std::string name = "Part" + std::to_string(i);
            pop["children"].push_back(
                {{"name", name},
                 {"components",
                  {{{"type", "Body"}, {"gravityScale", 0}, {"mass", 1}},
                   {{"type", "CircleCollider"}, {"radius", 0.1}, {"isTrigger", true}}}}});
            pop["components"][0]["parts"].push_back("./" + name);
        }
        if (parts == 0) pop["components"][0]["parts"] = json::array();
        Universe& u = Load({Camera(), clockJson});
        wk::Random::ThisThread().Seed(7);
        wk::CallOperation(Obj("Alarmy"), "DoPop");
        EXPECT_TRUE(Obj("Alarmy/Pop").activeSelf());
        Run(0.45);
        EXPECT_FALSE(u.isLose);
        // Each part, in list order, got one step of the force (100 a, −100 b), a and b drawn in
        // turn from −15..14: 1 kg over 0.02 s gives it the velocity (2 a, −2 b).
        wk::Random draws(7);
        for (int i = 0; i < parts; ++i) {
            const int a = draws.Range(-15, 15), b = draws.Range(-15, 15);
            wk::Vec2 v = Get<wk::Body>("Alarmy/Pop/Part" + std::to_string(i)).velocity();
            EXPECT_NEAR(v.x, 2.f * static_cast<float>(a), 1e-3) << "part " << i;
            EXPECT_NEAR(v.y, -2.f * static_cast<float>(b), 1e-3) << "part " << i;
        }
        Run(0.1);
        EXPECT_TRUE(u.isLose);
    }
}

TEST_F(AlarmyTest, StonesAndSandSoundByNameAndSpeedAndLeaveDust) {
    struct Case {
        const char* name;
        float speed;
        const char* sound;  // "" no sound
        float volume;
        bool dust;
    };
    const Case cases[] = {
        {"stone_1", 3, "", 0, false},  // squared speed 9: nothing at all
        {"stone_1", 3.5f, "contact_stone", 0.6f, true},
        {"stone_1", 4.2f, "contact_stone", 0.7f, true},
        {"sand_2", 5, "contact_sand", 0.8f, true},
        {"sandstone", 6, "contact_stone", 1.0f, true},  // stone goes first
        {"crate", 6, "", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " at " << c.speed);
        ClearSounds();
        Load({Camera(),
              ElasticWall({3, 0}, {1, 10}),
              {{"name", c.name},
               {"components",
                {{{"type", "Body"}, {"gravityScale", 0}, {"fixedRotation", true}},
                 {{"type", "BoxCollider"}, {"size", {1, 1}}, {"bounciness", 1}},
                 {{"type", "DynamicCollision"}, {"fx", "TestBurst"}}}}}});
        Get<wk::Body>(c.name).SetVelocity({c.speed, 0});
        wk::Random::ThisThread().Seed(164);  // its first draws from 0..9 are 6, then 5
        std::vector<wk::GameObject*> dust;
        RunUntil(1, [&] {
            dust.clear();
            engine.ForEachObject([&](wk::GameObject& o) {
                if (o.name == "TestBurst(Clone)") dust.push_back(&o);
            });
            return !dust.empty();
        });
        if (*c.sound) {
            EXPECT_EQ(Sounds(), std::vector<std::string>{c.sound});
            EXPECT_FLOAT_EQ(VolumeOf(c.sound), c.volume);
        } else {
            EXPECT_TRUE(Sounds().empty());
        }
        // One burst per contact point (a box face on a wall: two), at the points; a draw of 6 or
        // more shows variant 1, below 6 variant 0.
        ASSERT_EQ(dust.size(), c.dust ? 2u : 0u);
        std::vector<int> variants;
        for (auto* d : dust) {
            EXPECT_NEAR(d->Position().x, 2.5f, 0.05f);
            variants.push_back(d->GetComponent<wk::Animator>()->GetState());
        }
        if (c.dust) {
            EXPECT_EQ(variants, (std::vector<int>{1, 0}));
        }
    }
}

TEST(DynamicImpactScale, EdgesBelongToTheLowerStep) {
    struct Case {
        float speedSq, scale;  // 0: no effect
    };
    for (Case c : {Case{10, 0}, Case{10.01f, 0.6f}, Case{15, 0.6f}, Case{20, 0.7f}, Case{30, 0.8f},
                   Case{30.01f, 1.0f}}) {
        SCOPED_TRACE(c.speedSq);
        EXPECT_FLOAT_EQ(DynamicImpactScale(c.speedSq).value_or(0), c.scale);
    }
}
