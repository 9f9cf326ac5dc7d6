// Bodies: forces, driven moves, transforms both ways, drawing between steps, repeatability.
#include <gmock/gmock.h>

#include <cmath>

#include "physics_fixture.h"

namespace wk::test {
namespace {

class Bodies : public PhysicsTest {};

TEST_F(Bodies, AForceActsOverExactlyTheNextStep) {
    GameObject& o = Ball("Puck", {0, 0});
    Body* body = o.GetComponent<Body>();
    body->SetGravityScale(0);
    body->SetAngularDamping(0);
    body->SetMassOverride(2);
    ASSERT_FLOAT_EQ(body->mass(), 2);

    // Added in a frame without a step: waits for the next one, then is gone.
    body->AddForce({10, 0});
    engine.Frame(Time::kFixedStep / 2);
    EXPECT_EQ(body->velocity(), Vec2{});
    engine.Frame(Time::kFixedStep / 2);
    EXPECT_NEAR(body->velocity().x, 10.f / 2 * 0.02f, 1e-6f);
    Step(3);
    EXPECT_NEAR(body->velocity().x, 0.1f, 1e-6f);

    // Off the centre it also turns the body, once.
    body->SetVelocity({});
    body->AddForceAtPoint({0, 10}, o.Position() + Vec2{0.25f, 0});
    Step();
    float spin = body->angularVelocity();
    EXPECT_GT(spin, 0);
    EXPECT_NEAR(body->velocity().y, 0.1f, 1e-6f);
    Step(2);
    EXPECT_NEAR(body->angularVelocity(), spin, 1e-3f);
}

// Flings the bodies of its children as soon as its object comes to life.
class Popper : public Component {
  public:
    void OnEnable() override {
        for (auto& child : gameObject().children())
            if (auto* b = child->GetComponent<Body>()) b->AddForce({0, 500});
    }
};

TEST_F(Bodies, ForcesGivenAsObjectsComeToLifeWaitForTheirBodies) {
    GameObject& pop = Object("Pop", {0, 0});
    pop.SetActive(false);
    GameObject& part = Object("Part", {0, 0}, &pop);
    Body* body = part.AddComponent<Body>();
    part.AddComponent<CircleCollider>();
    pop.AddComponent<Popper>();
    body->AddForce({0, 500});  // out of play: dropped
    Step();

    pop.SetActive(true);  // Popper's OnEnable runs before the part's body exists
    Step();
    float g = 9.81f * 0.02f;
    EXPECT_NEAR(body->velocity().y, 500 / body->mass() * 0.02f - g, 1e-3f);
}

TEST_F(Bodies, ADrivenBodyArrivesInOneStepByMovingAndCarriesWhatRidesOnIt) {
    GameObject& platform = Object("Platform", {0, 0});
    Body* drive = platform.AddComponent<Body>();
    drive->SetKind(BodyKind::Driven);
    platform.AddComponent<BoxCollider>()->SetSize({4, 0.5f});

    drive->MoveTo({1, 0.5f});
    Step();
    EXPECT_NEAR(platform.Position().x, 1, 1e-5f);
    EXPECT_NEAR(platform.Position().y, 0.5f, 1e-5f);
    // It moved there: drawn sliding from the old pose, and it stops once there.
    EXPECT_EQ(drive->previousPose().position, (Vec2{0, 0}));
    EXPECT_EQ(drive->velocity(), Vec2{});
    Step(5);
    EXPECT_NEAR(platform.Position().x, 1, 1e-5f);

    // Moving step by step, friction takes a rider along.
    GameObject& rider = Object("Rider", {1, 1});
    rider.AddComponent<Body>();
    rider.AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f});
    Step(30);
    float riderStart = rider.Position().x;
    for (int i = 1; i <= 100; ++i) {
        drive->MoveTo({1 + 0.01f * i, 0.5f});
        Step();
    }
    EXPECT_NEAR(platform.Position().x, 2, 1e-4f);
    EXPECT_NEAR(rider.Position().x - riderStart, 1, 0.15f);

    drive->RotateTo(45);
    Step();
    EXPECT_NEAR(platform.Rotation(), 45, 1e-3f);
}

TEST_F(Bodies, TransformsMovedByCodeTeleportBodiesAndKeepTheirVelocity) {
    GameObject& ball = Ball("Ball", {0, 0});
    Body* body = ball.GetComponent<Body>();
    body->SetGravityScale(0);
    body->SetVelocity({1, 0});
    Step();
    ball.SetPosition({5, 5});  // a portal
    ball.localRotation = 30;
    Step();
    EXPECT_NEAR(ball.Position().x, 5.02f, 1e-4f);
    EXPECT_NEAR(ball.Position().y, 5, 1e-4f);
    EXPECT_NEAR(body->rotation(), 30, 1e-3f);
    EXPECT_EQ(body->velocity(), (Vec2{1, 0}));
    // Drawn moving on from where it was put, not sliding across from where it was.
    EXPECT_EQ(body->previousPose(), (Pose{{5, 5}, 30}));

    // A bare collider moved by code takes its static body along.
    GameObject& wall = StaticBox("Wall", {0, 0}, {1, 1});
    wall.SetPosition({10, 0});
    Step();
    EXPECT_TRUE(wall.GetComponent<BoxCollider>()->OverlapPoint({10.4f, 0}));
    EXPECT_FALSE(wall.GetComponent<BoxCollider>()->OverlapPoint({0, 0}));
}

TEST_F(Bodies, RenderPoseInterpolatesBetweenTheLastTwoStepsForTheBodyAndItsChildren) {
    GameObject& ball = Ball("Ball", {0, 10});
    Body* body = ball.GetComponent<Body>();
    body->SetGravityScale(0);
    body->SetVelocity({1, 0});
    body->SetAngularVelocity(90);
    GameObject& sprite = Object("Sprite", {0.5f, 0}, &ball);
    Step(2);
    Pose prev = body->previousPose(), cur = body->currentPose();
    ASSERT_NEAR(cur.position.x - prev.position.x, 0.02f, 1e-5f);

    Pose mid = world().RenderPose(ball, 0.5);
    EXPECT_NEAR(mid.position.x, (prev.position.x + cur.position.x) / 2, 1e-5f);
    EXPECT_NEAR(mid.rotation, (prev.rotation + cur.rotation) / 2, 1e-4f);
    EXPECT_EQ(world().RenderPose(ball, 1), (Pose{ball.Position(), ball.Rotation()}));
    // The child is carried rigidly: same offset from the body, turned with it.
    Pose child = RenderPose(sprite, 0);
    Vec2 expected = prev.position + Vec2{0.5f, 0}.Rotated(prev.rotation);
    EXPECT_NEAR(child.position.x, expected.x, 1e-4f);
    EXPECT_NEAR(child.position.y, expected.y, 1e-4f);
    EXPECT_NEAR(child.rotation, prev.rotation, 1e-4f);

    ball.SetPosition({3, 3});  // teleported since the step: drawn where it is
    EXPECT_EQ(world().RenderPose(ball, 0.5).position, (Vec2{3, 3}));
    GameObject& loose = Object("Loose", {1, 2});
    EXPECT_EQ(RenderPose(loose, 0.5).position, (Vec2{1, 2}));
}

TEST_F(Bodies, ARollingBallComesToRestWithTheDefaults) {
    StaticBox("Floor", {0, -0.5f}, {400, 1});
    auto roll = [&](const char* name, float y, bool brakes) {
        GameObject& ball = Ball(name, {0, y}, 0.35f);
        Body* body = ball.GetComponent<Body>();
        if (!brakes) {
            body->SetRollingResistance(0);
            body->SetAngularDamping(0);
        }
        body->SetVelocity({3, 0});
        body->SetAngularVelocity(-3 / 0.35f * 57.29578f);  // rolling, not sliding
        return body;
    };
    Body* clock = roll("Clock", 0.35f, true);
    Step(12 * 50);
    EXPECT_FALSE(clock->IsAwake());
    EXPECT_LT(clock->gameObject().Position().x, 10);

    Body* free = roll("Free", 0.35f, false);  // what the defaults are for
    free->gameObject().SetPosition({-100, 0.35f});
    Step(12 * 50);
    EXPECT_GT(free->velocity().x, 2.9f);
}

TEST_F(Bodies, CollidersFollowTheNearestBodyAsBodiesComeAndGo) {
    GameObject& crate = Object("Crate", {0, 5});
    GameObject& shell = Object("Shell", {0.5f, 0}, &crate);
    auto* box = shell.AddComponent<BoxCollider>();
    box->SetSize({0.5f, 0.5f});
    EXPECT_EQ(box->attachedBody(), nullptr);  // stands alone for now
    Step(5);
    EXPECT_EQ(crate.Position().y, 5);

    Body* body = crate.AddComponent<Body>();
    EXPECT_EQ(box->attachedBody(), body);
    Step(5);
    EXPECT_LT(crate.Position().y, 5);
    EXPECT_TRUE(box->OverlapPoint(shell.Position()));
    EXPECT_GT(body->mass(), 0.2f);  // 0.5 × 0.5 at density 1

    body->SetEnabled(false);  // the collider stays where it is, on a static body of its own
    EXPECT_EQ(box->attachedBody(), nullptr);
    Vec2 at = shell.Position();
    Step(5);
    EXPECT_EQ(shell.Position(), at);
    EXPECT_TRUE(box->OverlapPoint(at));
}

const char* kPile = R"({"objects": [
  {"name": "Floor", "position": [0, -1], "components": [
      {"type": "BoxCollider", "size": [20, 1], "friction": 0.6}]},
  {"name": "Ramp", "position": [-3, 1], "rotation": -20, "components": [
      {"type": "PolygonCollider", "points": [[-2, 0], [2, 0], [2, 0.3], [0, 0.2], [-2, 0.3]]}]},
  {"name": "Clock", "position": [-4, 3], "components": [
      {"type": "Body", "angularDamping": 0.1, "rollingResistance": 0.05},
      {"type": "CircleCollider", "radius": 0.35, "bounciness": 0.3}]},
  {"name": "Lift", "position": [4, 0], "components": [
      {"type": "Body", "kind": "Driven"}, {"type": "BoxCollider", "size": [2, 0.3]}]},
  {"name": "Crates", "children": [
    {"name": "A", "position": [0, 1], "rotation": 10,
     "components": [{"type": "Body", "mass": 2}, {"type": "BoxCollider", "size": [0.6, 0.6]}]},
    {"name": "B", "position": [0.2, 2], "components": [{"type": "Body"}, {"type": "BoxCollider", "size": [0.6, 0.6]}]},
    {"name": "C", "position": [-0.2, 3], "components": [{"type": "Body"}, {"type": "BoxCollider", "size": [0.6, 0.6]}]},
    {"name": "D", "position": [4, 1], "components": [{"type": "Body"}, {"type": "BoxCollider", "size": [0.6, 0.6]}]}]}
]})";

std::vector<Vec2> RunPile() {
    Engine engine;
    engine.LoadSceneFromJson("Pile", nlohmann::json::parse(kPile), "Pile.json", LoadMode::Single);
    Body* lift = engine.Find("Lift")->GetComponent<Body>();
    std::vector<Vec2> track;
    for (int i = 0; i < 150; ++i) {
        lift->MoveTo({4, std::sin(i * 0.05f)});
        engine.Frame(1.0 / 60);
        for (const char* name : {"Clock", "Crates/A", "Crates/B", "Crates/C", "Crates/D"})
            track.push_back(engine.Find(name)->Position());
    }
    return track;
}

TEST(PhysicsScene, LoadsSettingsFromDataAndRunsTheSameTwice) {
    {
        Engine engine;
        engine.LoadSceneFromJson("Pile", nlohmann::json::parse(kPile), "Pile.json");
        EXPECT_EQ(engine.Find("Lift")->GetComponent<Body>()->kind(), BodyKind::Driven);
        EXPECT_FLOAT_EQ(engine.Find("Crates/A")->GetComponent<Body>()->mass(), 2);
        auto* clock = engine.Find("Clock")->GetComponent<CircleCollider>();
        EXPECT_FLOAT_EQ(clock->radius(), 0.35f);
        EXPECT_FLOAT_EQ(clock->bounciness(), 0.3f);
        EXPECT_FLOAT_EQ(engine.Find("Clock")->GetComponent<Body>()->rollingResistance(), 0.05f);
        // The ramp's outline is concave: cut into pieces, the notch stays empty.
        auto* ramp = engine.Find("Ramp")->GetComponent<PolygonCollider>();
        EXPECT_GT(ramp->fixtures().size(), 1u);
    }
    auto first = RunPile();
    auto second = RunPile();
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], second[i]) << "sample " << i;
    EXPECT_GT(first[first.size() - 5].x, -2.f);  // the clock did roll down the ramp
}

}  // namespace
}  // namespace wk::test
