// Queries: what touches, what lies under a point, and which collider a tap reaches.
#include <gmock/gmock.h>

#include <map>

#include "physics_fixture.h"
#include "platform/core/log.h"

namespace wk::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class Queries : public PhysicsTest {};

// The ball ends up resting on the floor inside the trigger, so one run covers a solid contact, a
// trigger overlap, a collider out of reach and the question asked through the Body.
TEST_F(Queries, TouchingFollowsTheContactsOfTheLastStep) {
    GameObject& floor = StaticBox("Floor", {0, 0}, {4, 1});
    GameObject& zone = StaticBox("Zone", {0, 1}, {1, 1});
    zone.GetComponent<BoxCollider>()->SetTrigger(true);
    GameObject& far = StaticBox("Far", {8, 0}, {1, 1});
    // The floor's top is at 0.5 and the radius is 0.25, so the ball rests with its centre near
    // 0.75. Starting at 0.76 leaves a gap of 0.01 to fall through, well within the ten steps.
    GameObject& ball = Ball("Ball", {0, 0.76f});
    auto& b = *ball.GetComponent<CircleCollider>();
    auto& f = *floor.GetComponent<BoxCollider>();
    EXPECT_FALSE(b.IsTouching(f));  // nothing touches before a step
    Step(10);
    EXPECT_TRUE(b.IsTouching(f));
    EXPECT_TRUE(f.IsTouching(b));
    EXPECT_TRUE(b.IsTouching(*zone.GetComponent<BoxCollider>()));  // overlapping a trigger
    EXPECT_FALSE(b.IsTouching(*far.GetComponent<BoxCollider>()));
    EXPECT_TRUE(ball.GetComponent<Body>()->IsTouching(f));

    // At height 3 the ball's lowest point is 2.75, far above the floor. The step after the move is
    // needed because the answer comes from the contacts of the last step.
    ball.SetPosition({0, 3});
    Step();
    EXPECT_FALSE(b.IsTouching(f));
}

struct ShapeCase {
    const char* name;
    std::function<void(GameObject&)> build;
    Vec2 inside, outside;
};

class Shapes : public Queries, public ::testing::WithParamInterface<ShapeCase> {};

// Each case builds on an object at the origin and gives two world points. The inside point must
// give exactly one hit, so a shape reported twice would fail as well.
TEST_P(Shapes, FollowSettingsAndScale) {
    GameObject& o = Object("Shape", {0, 0});
    GetParam().build(o);
    Step();
    auto hits = [&](Vec2 p) { return world().OverlapPoint(p).size(); };
    EXPECT_EQ(hits(GetParam().inside), 1u);
    EXPECT_EQ(hits(GetParam().outside), 0u);
}

// An L: a 2 by 2 square without its upper right quarter, listed counter-clockwise. (0.5, 1.5) is
// in the upright arm and (1.5, 1.5) in the missing quarter.
const std::vector<Vec2> kEll = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};

INSTANTIATE_TEST_SUITE_P(
    Queries, Shapes,
    ::testing::Values(ShapeCase{"ScaledCircle",
                                [](GameObject& o) {
                                    o.localScale = {2, 0.5f};  // the largest scale sets the radius
                                    o.AddComponent<CircleCollider>();
                                },
                                {0.9f, 0},
                                {1.1f, 0}},
                      ShapeCase{"TurnedBox",
                                [](GameObject& o) {
                                    auto* box = o.AddComponent<BoxCollider>();
                                    box->SetSize({2, 1});
                                    // Turned, the box is 1 wide and 2 high: (0, 0.9) is within the
                                    // half height of 1, and (0.9, 0) is beyond the half width of
                                    // 0.5. Without the turn both answers would swap.
                                    box->SetAngle(90);
                                },
                                {0, 0.9f},
                                {0.9f, 0}},
                      ShapeCase{"OffsetBoxOnTurnedObject",
                                [](GameObject& o) {
                                    // The quarter turn carries the offset (2, 0) to (0, 2). The
                                    // outside point (2, 0) is where the box would sit if the
                                    // offset ignored the object's rotation.
                                    o.localRotation = 90;
                                    auto* box = o.AddComponent<BoxCollider>();
                                    box->SetOffset({2, 0});
                                },
                                {0, 2.4f},
                                {2, 0}},
                      ShapeCase{
                          "ConcavePolygon",
                          [](GameObject& o) { o.AddComponent<PolygonCollider>()->SetPoints(kEll); },
                          {0.5f, 1.5f},
                          {1.5f, 1.5f}},
                      ShapeCase{"MirroredPolygon",
                                [](GameObject& o) {
                                    // The negative scale also reverses the winding of the points
                                    // to clockwise, and the mirrored shape must still be solid on
                                    // the same side of its outline.
                                    o.localScale = {-1, 1};
                                    o.AddComponent<PolygonCollider>()->SetPoints(kEll);
                                },
                                {-0.5f, 1.5f},
                                {-1.5f, 1.5f}},
                      ShapeCase{"ChildOfScaledParent",
                                [](GameObject& o) {
                                    o.localScale = {2, 2};
                                    GameObject& child = o.engine().CreateObject("Child", &o);
                                    // Doubled by the parent, the centre lands at x = 2 and the
                                    // radius becomes 0.5, so the circle spans 1.5 to 2.5.
                                    child.localPosition = {1, 0};
                                    child.AddComponent<CircleCollider>()->SetRadius(0.25f);
                                },
                                {2.4f, 0},
                                {1.4f, 0}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Queries, DegenerateShapesCollideWithNothingAndSaySo) {
    // Created before the colliders, so it catches the messages whether they are logged on setting
    // the points or during the step.
    Log::Capture capture;
    GameObject& flat = Object("Flat", {0, 0});
    flat.AddComponent<PolygonCollider>()->SetPoints({{0, 0}, {1, 0}, {2, 0}});
    GameObject& dot = Object("Dot", {0, 0});
    dot.AddComponent<EdgeCollider>()->SetPoints({{0, 0}, {0, 0}});
    Step();
    EXPECT_THAT(world().OverlapPoint({1, 0}), IsEmpty());
    EXPECT_TRUE(capture.Contains("Flat: PolygonCollider has no area; it collides with nothing"));
    EXPECT_TRUE(capture.Contains("Dot: EdgeCollider needs more points; it collides with nothing"));
}

// --- taps

struct Candidate {
    const char* name;
    float z = 0;
    int layer = 0;
    // Must name a candidate listed earlier, because the test looks the parent up while it creates
    // the objects in list order.
    const char* parent = nullptr;
    bool trigger = false;
    bool active = true;
};

// Names must be unique within a case: the recorders are kept by name, and the expected hit is
// compared with it.
struct TapCase {
    const char* name;
    std::vector<Candidate> objects;
    const char* hit;  // "" for none
    std::uint32_t mask = ~0u;
};

class Taps : public Queries, public ::testing::WithParamInterface<TapCase> {
  protected:
    TestView view;
    void SetUp() override { engine.screen().levelView = &view; }
    // The view is destroyed before the engine, which belongs to the base fixture, so the engine
    // must not keep the pointer.
    void TearDown() override { engine.screen().levelView = nullptr; }
};

TEST_P(Taps, ReachTheTopmostTappableCollider) {
    const TapCase& tc = GetParam();
    view.mask = tc.mask;
    std::map<std::string, Recorder*> logs;
    for (const Candidate& c : tc.objects) {
        GameObject* parent = c.parent ? engine.Find(c.parent) : nullptr;
        GameObject& o = parent ? Object(c.name, {0, 0}, parent) : Object(c.name, {2, -2});
        // All roots share one spot and children sit at their parent's origin, so only depth,
        // order, layer, mask and active state can decide the winner.
        o.z = c.z;
        o.layer = c.layer;
        o.AddComponent<BoxCollider>()->SetTrigger(c.trigger);
        logs[c.name] = o.AddComponent<Recorder>();
    }
    for (const Candidate& c : tc.objects)
        if (!c.active)
            engine.Find(c.parent ? std::string(c.parent) + "/" + c.name : c.name)->SetActive(false);

    // Pixel (2, 2) is (2, -2) in the world, since the view flips y. The recorders are read only
    // after a frame has run.
    engine.input().Tap({2, 2});
    engine.Frame(Time::kFixedStep);
    for (auto& [name, log] : logs) {
        if (name == tc.hit)
            EXPECT_THAT(log->heard, ElementsAre("tap")) << name;
        else
            EXPECT_THAT(log->heard, IsEmpty()) << name;
    }
}

const int kWater = 4;

// Lower z is nearer. In DepthAddsUpThroughParents the child is at 2 - 1.5 = 0.5, behind Other at
// 0; by its own z of -1.5 it would have won.
INSTANTIATE_TEST_SUITE_P(
    Queries, Taps,
    ::testing::Values(
        TapCase{"NearestTheCameraWins", {{"Near", -1}, {"Far", 0}}, "Near"},
        TapCase{"NearestEvenIfDrawnFirst", {{"Far", 0}, {"Near", -1}}, "Near"},
        TapCase{"SameDepthLastInSceneOrder", {{"First"}, {"Second"}}, "Second"},
        TapCase{"ChildComesAfterParent", {{"Parent"}, {"Child", 0, 0, "Parent"}}, "Child"},
        TapCase{"DepthAddsUpThroughParents",
                {{"Parent", 2}, {"Child", -1.5f, 0, "Parent"}, {"Other", 0}},
                "Other"},
        TapCase{"TriggersCount", {{"Solid"}, {"Zone", 0, 0, nullptr, true}}, "Zone"},
        TapCase{
            "IgnoreRaycastNever", {{"Below", 0}, {"Ignored", -5, kIgnoreRaycastLayer}}, "Below"},
        TapCase{"IgnoreRaycastNeverEvenAlone", {{"Ignored", 0, kIgnoreRaycastLayer}}, ""},
        TapCase{"OutsideTheCullingMask",
                {{"Below", 0}, {"Water", -1, kWater}},
                "Below",
                ~(1u << kWater)},
        TapCase{
            "InactiveObjects", {{"Below", 0}, {"Gone", -1, 0, nullptr, false, false}}, "Below"}),
    [](const auto& p) { return std::string(p.param.name); });

class TapRouting : public Queries {
  protected:
    TestView view;
    void SetUp() override {
        view.scale = 0.5f;
        engine.screen().levelView = &view;
    }
    void TearDown() override { engine.screen().levelView = nullptr; }
};

// Takes every press, as a button under the pointer would.
struct Interface : PointerHandler {
    bool take = true;
    int seen = 0;
    bool OnPointer(const PointerEvent& e) override {
        // Only the press is counted, so the other pointer events of a tap leave the count at one.
        if (e.kind == PointerEvent::Kind::Down) ++seen;
        return take;
    }
};

TEST_F(TapRouting, GoesToTheCollidersObjectOnlyAfterTheInterfaceLetsItPass) {
    GameObject& crate = Object("Crate", {2, -2});
    // Static, so the crate and its lid stay at (2, -2) through the frames and the same pixel keeps
    // hitting them.
    crate.AddComponent<Body>()->SetKind(BodyKind::Static);
    GameObject& lid = Object("Lid", {0, 0}, &crate);
    lid.AddComponent<BoxCollider>();
    auto* crateLog = crate.AddComponent<Recorder>();
    auto* lidLog = lid.AddComponent<Recorder>();
    auto* switchedOff = lid.AddComponent<Recorder>();
    switchedOff->SetEnabled(false);

    Interface ui;
    engine.input().AddHandler(&ui, 0);
    engine.input().Tap({4, 4});  // (2, −2) in the world at half a unit per pixel
    engine.Frame(Time::kFixedStep);
    EXPECT_EQ(ui.seen, 1);
    EXPECT_THAT(lidLog->heard, IsEmpty());

    ui.take = false;
    engine.input().Tap({4, 4});
    engine.Frame(Time::kFixedStep);
    EXPECT_THAT(lidLog->heard, ElementsAre("tap"));
    EXPECT_THAT(crateLog->heard, IsEmpty());              // the body's object is not the one tapped
    EXPECT_THAT(switchedOff->heard, ElementsAre("tap"));  // as with contacts
    // The handler is a local that goes out of scope before the engine does, so it has to be
    // unregistered here.
    engine.input().RemoveHandler(&ui);

    // Scripts tap the world directly; without a level view, presses reach nothing.
    EXPECT_EQ(world().TapAtWorld({2, -2}).get(), &lid);
    EXPECT_EQ(world().TapAtWorld({9, 9}).get(), nullptr);
    engine.screen().levelView = nullptr;
    engine.input().Tap({4, 4});
    engine.Frame(Time::kFixedStep);
    // The second tap came from the direct TapAtWorld call; the last press, made without a view,
    // added none.
    EXPECT_THAT(lidLog->heard, ElementsAre("tap", "tap"));
}

}  // namespace
}  // namespace wk::test
