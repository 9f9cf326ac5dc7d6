// The shipped clock's materials: it bounces on every impact band from drops that fit on one
// screen, rolls, and comes to rest instead of bouncing or rolling on for ever.
#include "level/alarmy.h"
#include "level/level_fixture.h"

using namespace leveltest;

namespace {
constexpr float kGroundTop = -3.75f;  // the Ground prefab at y = -5
constexpr float kClockRadius = 0.4f;

json Prefab(const std::string& name, wk::Vec2 at) {
    return {{"prefab", name}, {"position", {at.x, at.y}}};
}
}  // namespace

class ClockTuning : public LevelTest {
  protected:
    // The clock dropped with its lowest point `height` above the ground.
    void Drop(float height) {
        Load({Camera(), Prefab("Ground", {0, -5}),
              Prefab("Alarmy", {0, kGroundTop + kClockRadius + height})});
        ClearSounds();
    }
    wk::Body& body() { return Get<wk::Body>("Alarmy"); }
};

TEST_F(ClockTuning, DropsFromScreenHeightsReachEveryImpactBand) {
    const struct {
        float height;
        int band;
    } cases[] = {{1.5f, 0}, {3.0f, 1}, {5.5f, 2}, {8.2f, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        Drop(c.height);
        ASSERT_TRUE(RunUntil(3, [&] { return !Sounds().empty(); }));
        EXPECT_EQ(Sounds().front(), "contact_alarmy_" + std::to_string(c.band));
    }
}

TEST_F(ClockTuning, ABouncingClockSettlesOnTheGround) {
    Drop(8.2f);
    Run(6);
    EXPECT_LT(body().velocity().Length(), 0.05f);
    EXPECT_GT(Get<Alarmy>("Alarmy").floorCollided, 0);
    EXPECT_NEAR(Obj("Alarmy").Position().y, kGroundTop + kClockRadius, 0.05f);
}

TEST_F(ClockTuning, ARollingClockTurnsAndStopsWithinAFewMetres) {
    Load({Camera(), Prefab("Ground", {0, -5}), Prefab("Alarmy", {-6, kGroundTop + kClockRadius})});
    Run(0.2);
    body().SetVelocity({4, 0});
    body().SetAngularVelocity(-4 / kClockRadius * 57.29578f);  // already rolling
    Run(0.5);
    EXPECT_LT(body().angularVelocity(), -90);  // rolling to the right turns clockwise
    Run(6);
    EXPECT_LT(body().velocity().Length(), 0.05f);
    float travelled = Obj("Alarmy").Position().x + 6;
    EXPECT_GT(travelled, 1.5f);
    EXPECT_LT(travelled, 8.f);
}
