// Data that would overflow Box2D, trip one of its assertions (an abort) or run without end: each
// is a load error naming the file and the JSON path, raised before Box2D sees anything. Awkward
// but valid data still loads and runs, and values set by code at run time never abort either.
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "physics_fixture.h"
#include "platform/core/load_error.h"
#include "platform/core/log.h"
#include "platform/render/particle_burst.h"

namespace wk::test {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;

// `base` is a copy, so the caller's value is untouched. Settings win over equal keys in it, and
// only the top level is merged: a nested object or array is replaced whole.
json With(json base, const json& settings) {
    base.update(settings);
    return base;
}
// Without settings only the type is given, and the component's own defaults fill in the rest.
json Box(const json& s = json::object()) {
    return With({{"type", "BoxCollider"}}, s);
}
json Circle(const json& s = json::object()) {
    return With({{"type", "CircleCollider"}}, s);
}
json Polygon(const json& points) {
    return {{"type", "PolygonCollider"}, {"points", points}};
}
json Edge(const json& points, bool loop = false) {
    return {{"type", "EdgeCollider"}, {"points", points}, {"loop", loop}};
}
json BodyJson(const json& s = json::object()) {
    return With({{"type", "Body"}}, s);
}
json Burst(const json& s) {
    return With({{"type", "ParticleBurst"}}, s);
}
// The object under test is always /objects/1, after a floor.
// One component may come alone: `{Box()}` reads as the box itself.
json Thing(const json& components, const json& fields = json::object()) {
    // An empty array passes through as it is, which gives a Thing without components of its own.
    // The row that goes wrong only in a child uses that.
    json list = components.is_array() ? components : json::array({components});
    // `fields` is merged last, so a row can replace the position (0, 1) or add a scale, a rotation
    // or children.
    return With({{"name", "Thing"}, {"position", {0, 1}}, {"components", list}}, fields);
}
// The order is part of the contract: the floor is entry 0 and the thing entry 1, which is why
// expected error paths begin with /objects/1.
json Scene(const json& thing) {
    json floor = {
        {"name", "Floor"}, {"position", {0, -1}}, {"components", {Box({{"size", {20, 1}}})}}};
    return {{"objects", {floor, thing}}};
}

// Points run counter-clockwise around the origin. `wobble` pushes each odd point outwards: radius
// 1 with 0.3 alternates between 1 and 1.3, a star with notches. The first point is not repeated at
// the end.
json Ring(int n, float radius, float wobble = 0) {
    json pts = json::array();
    for (int i = 0; i < n; ++i) {
        float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
        // For the edge row, 5000 points at radius 100 lie about 0.126 apart, well over the 0.01
        // limit, so that row fails for its count and not for its spacing.
        float r = radius * (1 + ((i % 2) ? wobble : 0));
        pts.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return pts;
}

struct Hostile {
    // Becomes part of the test's name, so it must be unique and made of characters GoogleTest
    // accepts there.
    const char* name;
    json thing;
    const char* path;  // the JSON path the error names, below /objects/1
    const char* says;  // part of its message
};

// GoogleTest finds this by argument lookup and prints the row's name on failure, instead of a dump
// of the struct.
void PrintTo(const Hostile& row, std::ostream* os) {
    *os << row.name;
}

// Rows marked "aborted" or "hung" did so before these checks existed.
std::vector<Hostile> HostileRows() {
    // Just below the largest float, about 3.4e38. It is still finite, so a check for infinity or
    // NaN alone would let it through, and only a range check stops it.
    const float big = 3e38f;
    // Some rows break a limit only in combination. An offset of 5000 at scale 3 lands at 15000,
    // beyond 10000, and the error names the collider's size, not the scale. The polygon rows
    // separate two refusals: the bow tie's halves cancel to a signed area of 0, so it "has no
    // area", while CrossedQuadWithArea keeps 2.5 and must be caught by the crossing check.
    return {
        // --- bodies
        {"HugeMass", Thing({BodyJson({{"mass", 1e30}}), Box()}), "/components/0/mass",
         "0 to 1000000"},
        {"NegativeMass", Thing({BodyJson({{"mass", -1}}), Box()}), "/components/0/mass",
         "-1 is out of range"},
        {"HugeGravityScale", Thing({BodyJson({{"gravityScale", big}}), Box()}),
         "/components/0/gravityScale", "out of range"},
        {"NegativeLinearDamping", Thing({BodyJson({{"linearDamping", -1}}), Box()}),
         "/components/0/linearDamping", "out of range"},
        {"HugeAngularDamping", Thing({BodyJson({{"angularDamping", 1e30}}), Box()}),
         "/components/0/angularDamping", "out of range"},
        {"NegativeRollingResistance", Thing({BodyJson({{"rollingResistance", -0.1}}), Circle()}),
         "/components/0/rollingResistance", "out of range"},
        {"FarPosition", Thing({BodyJson(), Circle()}, {{"position", {1e30, 0}}}), "/position",
         "±10000"},
        {"HugeRotation", Thing({Box()}, {{"rotation", big}}), "/rotation", "out of range"},
        {"ParentPlacesChildOutside",  // each position fine, the sum beyond the world
         Thing(json::array(),
               {{"position", {9000, 0}},
                {"children",
                 {{{"name", "Kid"}, {"position", {9000, 0}}, {"components", {Circle()}}}}}}),
         "/children/0/components/0", "lies at (18000, 0)"},
        {"ChildFarFromItsBody",  // aborted
         Thing({BodyJson()},
               {{"children",
                 {{{"name", "Kid"}, {"position", {1e10, 0}}, {"components", {Circle()}}}}}}),
         "/children/0/position", "±10000"},
        // --- material
        {"NegativeDensity", Thing({BodyJson(), Box({{"density", -1}})}), "/components/1/density",
         "out of range"},
        {"HugeDensity", Thing({BodyJson(), Box({{"density", 1e30}})}), "/components/1/density",
         "out of range"},
        {"NegativeFriction", Thing({Box({{"friction", -0.5}})}), "/components/0/friction",
         "out of range"},
        {"HugeFriction", Thing({Box({{"friction", big}})}), "/components/0/friction",
         "out of range"},
        {"NegativeBounciness", Thing({BodyJson(), Circle({{"bounciness", -1}})}),
         "/components/1/bounciness", "out of range"},
        {"HugeBounciness", Thing({BodyJson(), Circle({{"bounciness", 1e30}})}),
         "/components/1/bounciness", "out of range"},
        {"HugeOffset", Thing({BodyJson(), Box({{"offset", {1e30, 0}}})}), "/components/1/offset",
         "±10000"},
        // --- circles
        {"HugeRadius", Thing({BodyJson(), Circle({{"radius", 1e20}})}), "/components/1/radius",
         "out of range"},  // aborted
        {"NegativeRadius", Thing({BodyJson(), Circle({{"radius", -1}})}), "/components/1/radius",
         "out of range"},
        {"ZeroRadius", Thing({BodyJson(), Circle({{"radius", 0}})}), "/components/1/radius",
         "radius too small"},
        {"ScaleTimesRadius", Thing({BodyJson(), Circle()}, {{"scale", {1e20, 1e20}}}),
         "/components/1/radius", "beyond 1000 m"},  // aborted
        // --- boxes
        {"NegativeSize", Thing({BodyJson(), Box({{"size", {-1, 1}}})}), "/components/1/size",
         "above zero"},
        {"ZeroAreaBox", Thing({Box({{"size", {0, 1}}})}), "/components/0/size", "above zero"},
        {"BoxThinnerThanBox2DWelds", Thing({BodyJson(), Box({{"size", {0.004, 1}}})}),
         "/components/1/size", "has no area"},
        {"HugeBox", Thing({Box({{"size", {1e30, 1}}})}), "/components/0/size", "±1000"},
        {"HugeBoxAngle", Thing({BodyJson(), Box({{"angle", big}})}), "/components/1/angle",
         "out of range"},
        {"ScaleTimesSize", Thing({BodyJson(), Box()}, {{"scale", {1e5, 1e5}}}),
         "/components/1/size", "reaches (-50000, -50000)"},
        {"ScaleTimesOffset", Thing({Box({{"offset", {5000, 0}}})}, {{"scale", 3}}),
         "/components/0/size", "beyond ±10000 m"},
        // --- polygons
        {"TwoPoints", Thing({BodyJson(), Polygon({{0, 0}, {1, 0}})}), "/components/1/points",
         "at least 3 points"},
        {"Collinear", Thing({BodyJson(), Polygon({{0, 0}, {1, 0}, {2, 0}})}),
         "/components/1/points", "has no area"},
        {"AllOnePoint", Thing({BodyJson(), Polygon({{1, 1}, {1, 1}, {1, 1}})}),
         "/components/1/points", "has no area"},
        {"WeldsBelowThreePoints", Thing({BodyJson(), Polygon({{0, 0}, {0.002, 0}, {0, 0.002}})}),
         "/components/1/points", "has no area"},
        {"BowTie", Thing({BodyJson(), Polygon({{0, 0}, {1, 1}, {1, 0}, {0, 1}})}),
         "/components/1/points", "has no area"},
        {"Pentagram",  // turns one way only, so it passed for convex
         Thing({BodyJson(),
                Polygon(
                    {{0, 1}, {0.588, -0.809}, {-0.951, 0.309}, {0.951, 0.309}, {-0.588, -0.809}})}),
         "/components/1/points", "crosses itself"},
        {"CrossedQuadWithArea", Thing({Polygon({{0, 0}, {2, 0}, {0, 1}, {1, -1}, {3, 1}})}),
         "/components/0/points", "crosses itself"},
        {"DoublesBack", Thing({Polygon({{0, 0}, {2, 0}, {1, 0}, {1, 1}})}), "/components/0/points",
         "crosses itself"},
        {"TooManyPolygonPoints", Thing({BodyJson(), Polygon(Ring(20000, 1, 0.3f))}),
         "/components/1/points", "more than 256 points"},  // hung
        {"HugePolygonPoint", Thing({BodyJson(), Polygon({{0, 0}, {1e30, 0}, {0, 1}})}),
         "/components/1/points/1", "±10000"},
        // --- edges
        {"EdgeOfOnePoint", Thing({Edge({{0, 0}})}), "/components/0/points", "at least 2 points"},
        {"EdgeRepeatsAPoint", Thing({Edge({{0, 0}, {1, 0}, {1, 0}, {2, 0}})}),
         "/components/0/points/2", "within 0.01"},
        {"EdgePointsTooClose", Thing({Edge({{0, 0}, {1, 0}, {1.004, 0}})}),
         "/components/0/points/2", "within 0.01"},
        {"LoopOfTwo", Thing({Edge({{0, 0}, {1, 0}}, true)}), "/components/0/points",
         "at least 3 points"},
        {"LoopClosedByHand", Thing({Edge({{0, 0}, {1, 0}, {1, 1}, {0, 0}}, true)}),
         "/components/0/points/3", "closes by itself"},
        {"TooManyEdgePoints", Thing({Edge(Ring(5000, 100))}), "/components/0/points",
         "more than 4096 points"},
        {"HugeEdgePoint", Thing({Edge({{0, 0}, {big, 0}})}), "/components/0/points/1", "±10000"},
        // --- particles
        {"BurstOfTwoBillion", Thing({Burst({{"count", 2147483647}, {"playOnEnable", true}})}),
         "/components/0/count", "2147483647 is out of range (0 to 10000)"},  // hung
        {"NegativeCount", Thing({Burst({{"count", -1}})}), "/components/0/count", "out of range"},
        {"EndlessParticles", Thing({Burst({{"lifetime", 1e30}})}), "/components/0/lifetime",
         "0 to 60"},
        {"HugeParticles", Thing({Burst({{"size", 1e30}})}), "/components/0/size", "out of range"},
        {"NegativeEndSize", Thing({Burst({{"endSize", -1}})}), "/components/0/endSize",
         "out of range"},
        {"HugeParticleSpeed", Thing({Burst({{"speed", big}})}), "/components/0/speed",
         "out of range"},
        {"HugeParticleGravity", Thing({Burst({{"gravity", -big}})}), "/components/0/gravity",
         "out of range"},
        {"HugeSpread", Thing({Burst({{"spread", big}})}), "/components/0/spread", "out of range"},
    };
}

class HostileData : public ::testing::TestWithParam<Hostile> {};

// The error must carry the right file, the exact path and a telling message. Each row gets an
// engine of its own, so a failed load cannot colour the next row.
TEST_P(HostileData, IsALoadErrorNamingFileAndPathBeforeBox2DSeesIt) {
    const Hostile& row = GetParam();
    Engine engine;
    try {
        engine.LoadSceneFromJson("Hostile", Scene(row.thing), "Hostile.json");
        // Reached only if nothing was thrown. An exception of another type is not caught below and
        // fails the test through GoogleTest.
        ADD_FAILURE() << "loaded";
    } catch (const LoadError& e) {
        EXPECT_EQ(e.file(), "Hostile.json");
        // Compared whole, so an error that names the right component but the wrong field fails.
        // The message is matched only in part, which leaves its wording free.
        EXPECT_EQ(e.jsonPath(), std::string("/objects/1") + row.path);
        EXPECT_THAT(e.message(), HasSubstr(row.says));
    }
    // Not even the floor has a body, though it is valid and comes first in the scene. A refused
    // scene must therefore be checked completely before the first body is made.
    EXPECT_EQ(engine.Service<PhysicsWorld>().b2world().GetBodyCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileData, ::testing::ValuesIn(HostileRows()),
                         [](const auto& p) { return std::string(p.param.name); });

// --- awkward but valid: these load, and run as physics says

class AwkwardData : public PhysicsTest {
  protected:
    // Loads into the fixture's engine, so `Step()` and `world()` act on this scene.
    void Load(const json& thing) {
        engine.LoadSceneFromJson("Awkward", Scene(thing), "Awkward.json");
    }
};

// The first row in numbers: radius 0.006 at density 1 weighs 1.13e-4 kg and has an inertia of 2e-9
// about its own centre. Seen from 1000 m away that becomes about 113, where neighbouring floats
// are 7.6e-6 apart, so the 2e-9 is lost, and subtracting the distance part again leaves nothing
// usable.
TEST_F(AwkwardData, SmallShapesFarFromTheirBodysOriginFallAndTurnWithoutAborting) {
    // Box2D sums inertia about the body's origin in float: far out, a small shape's own inertia
    // cancelled to nothing and tripped its assertion (every row aborted).
    struct Row {
        const char* name;
        json thing;
    };
    // The shapes are placed so that none meets the floor, which ends at x = 10 with its top at
    // -0.5. They stay in free fall, which the velocity check below relies on.
    const Row rows[] = {
        {"circle 1 cm across, 1 km out",
         Thing({BodyJson()}, {{"children",
                               {{{"name", "Kid"},
                                 {"position", {1000, 0}},
                                 {"components", {Circle({{"radius", 0.006}})}}}}}})},
        {"box 1 cm wide, 14 m out",
         Thing({BodyJson()}, {{"children",
                               {{{"name", "Kid"},
                                 {"position", {10, 10}},
                                 {"components", {Box({{"size", {0.01, 0.01}}})}}}}}})},
        {"offset box with a mass",
         Thing({BodyJson({{"mass", 5}}), Box({{"size", {0.01, 0.01}}, {"offset", {10, 10}}})})},
        {"offset circle 9 km out",
         Thing({BodyJson(), Circle({{"radius", 0.006}, {"offset", {9000, 0}}})})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new engine for each row, since every row brings its own Floor and Thing.
        Engine e;
        e.LoadSceneFromJson("Awkward", Scene(row.thing), "Awkward.json");
        Body* body = e.Find("Thing")->GetComponent<Body>();
        // 25 steps of 0.02 s make half a second, hence the factor 0.5 in the expected fall speed.
        for (int i = 0; i < 25; ++i) {
            // Added anew in each round because it acts on the next step only. It is tiny to match
            // inertias around 2e-9, so the light shapes turn gently.
            body->AddTorque(1e-9f);  // turns it: the inertia about its centre is above zero
            e.Frame(Time::kFixedStep);
        }
        EXPECT_NEAR(body->velocity().y, -9.81f * 0.5f, 1e-3f);
        EXPECT_GT(body->angularVelocity(), 0);
        // A positive infinity would pass the check above, so finiteness is asked for separately.
        EXPECT_TRUE(std::isfinite(body->angularVelocity()));
    }
}

// Works out mass, centre and inertia by hand in double and compares them with Box2D's. The ball
// sits on a child object, so its position must count just like the box's offset.
TEST_F(AwkwardData, MassAndInertiaComeFromTheShapesAboutTheirCommonCentre) {
    Load(Thing({BodyJson(), Box({{"size", {1, 2}}, {"density", 3}, {"offset", {3, 4}}})},
               {{"position", {0, 5}},
                {"children",
                 {{{"name", "Ball"},
                   {"position", {-3, -4}},
                   {"components", {Circle({{"radius", 0.5}, {"density", 2}})}}}}}}));
    b2Body* b = engine.Find("Thing")->GetComponent<Body>()->b2body();
    // Density times area: the box is 3 × 1 × 2 = 6 kg, the ball 2 × π × 0.25, about 1.57 kg.
    const double box = 6, ball = 2 * 3.14159265358979 * 0.25;
    const double m = box + ball;
    // The shapes lie at (3, 4) and (-3, -4), so the heavier box pulls the centre to its side, to
    // about (1.755, 2.340).
    const double cx = (box * 3 - ball * 3) / m, cy = (box * 4 - ball * 4) / m;
    // Each shape about its own centre: m(w² + h²)/12 for the box, which gives 2.5, and mr²/2 for
    // the ball, about 0.196.
    const double own = box * (1 + 4) / 12 + ball * 0.25 / 2;
    // The parallel axis theorem: mass times squared distance from the common centre, about 124.5
    // for both together. Box2D's figure also needs the whole mass moved to the origin, another
    // 64.8, for a total near 192.
    const double spread = box * ((3 - cx) * (3 - cx) + (4 - cy) * (4 - cy)) +
                          ball * ((-3 - cx) * (-3 - cx) + (-4 - cy) * (-4 - cy));
    EXPECT_NEAR(b->GetMass(), m, 1e-4);
    EXPECT_NEAR(b->GetLocalCenter().x, cx, 1e-5);
    EXPECT_NEAR(b->GetLocalCenter().y, cy, 1e-5);
    // Box2D reports the inertia about the body's origin.
    EXPECT_NEAR(b->GetInertia(), own + spread + m * (cx * cx + cy * cy), 1e-3);

    // An override keeps the centre and scales the rest.
    engine.Find("Thing")->GetComponent<Body>()->SetMassOverride(10);
    EXPECT_NEAR(b->GetMass(), 10, 1e-5);
    EXPECT_NEAR(b->GetLocalCenter().x, cx, 1e-5);
    // Only the part about the centre is scaled, here by 10 / 7.57. The share for the distance to
    // the origin is then taken with the new mass of 10.
    EXPECT_NEAR(b->GetInertia(), (own + spread) * 10 / m + 10 * (cx * cx + cy * cy), 1e-3);
}

TEST_F(AwkwardData, AnObjectScaledToNothingCollidesWithNothingAndSaysSo) {
    // A scale is the object's (an animation may grow it from 0), so it is no load error.
    Log::Capture capture;
    // The capture must exist before this call, as the line is written while the scene loads.
    Load(Thing({BodyJson({{"kind", "Static"}}), Box()}, {{"scale", 0}}));
    EXPECT_TRUE(capture.Contains("Thing: BoxCollider has no area; it collides with nothing"));
    // Asked at the object's own position, where a box of any size would have been found.
    EXPECT_TRUE(world().OverlapPoint({0, 1}).empty());
    engine.Find("Thing")->localScale = {-2, 1};  // grown back, mirrored
    // The collider takes up the new scale in a step. Mirrored or not, the box is now 2 wide and
    // spans x from -1 to 1. The point at 0.9 lies outside the unscaled half width of 0.5, so
    // finding it shows that the new scale counts.
    Step();
    EXPECT_EQ(world().OverlapPoint({0.9f, 1}).size(), 1u);
}

// --- set by code (or an animation) at run time: never an abort, never without end

struct RunTime {
    const char* name;
    // Valid as loaded: the bad value comes in only through `poke`, past the checks made on data.
    json thing;
    // Called once, after the load and before the first step, with the object under test.
    std::function<void(GameObject&)> poke;
    const char* logged;  // the start of a line it writes once, or ""
};

void PrintTo(const RunTime& row, std::ostream* os) {
    *os << row.name;
}

std::vector<RunTime> RunTimeRows() {
    // The lambdas that use it capture by value. They are stored in the rows and run long after
    // this function has returned.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return {
        {"HugeRadius", Thing({BodyJson(), Circle()}),  // aborted
         [](GameObject& o) { o.GetComponent<CircleCollider>()->SetRadius(1e20f); },
         "Thing: CircleCollider radius 1e+20 is beyond 1000 m; it collides with nothing"},
        {"HugeScale", Thing({BodyJson(), Circle()}),  // aborted
         [](GameObject& o) {
             // The logged radius is the scaled one: the default 0.5 times 1e20 gives the 5e+19 in
             // the expected line.
             o.localScale = {1e20f, 1e20f};
         },
         "Thing: CircleCollider radius 5e+19 is beyond 1000 m; it collides with nothing"},
        {"DensityNaN", Thing({BodyJson(), Box()}),  // aborted
         [=](GameObject& o) { o.GetComponent<BoxCollider>()->SetDensity(nan); }, ""},
        {"ScaleNaN", Thing({BodyJson(), Box()}),
         [=](GameObject& o) {
             // The expected line stops at the bracket, so the test does not depend on how a NaN is
             // printed.
             o.localScale = {nan, 1};
         },
         "Thing: BoxCollider reaches ("},
        {"PointsWithoutEnd", Thing({BodyJson(), Polygon({{0, 0}, {1, 0}, {0, 1}})}),  // hung
         [](GameObject& o) {
             std::vector<Vec2> pts;
             // One radian per point, so the outline runs round the unit circle thousands of times
             // and crosses itself. The expected line shows that the number of points is what gets
             // reported.
             for (int i = 0; i < 100000; ++i) pts.push_back({std::cos(i * 1.f), std::sin(i * 1.f)});
             o.GetComponent<PolygonCollider>()->SetPoints(pts);
         },
         "Thing: PolygonCollider has more than 256 points; it collides with nothing"},
        {"StaticMovedToNaN", Thing({Box()}),
         [=](GameObject& o) {
             // There is no Body here, so this goes through the collider's own static body. The
             // next row moves an object that has a Body, which gets a different message and keeps
             // its old place.
             o.SetPosition({nan, 0});
         },
         "Thing: BoxCollider lies at ("},
        {"BodyMovedOutside", Thing({BodyJson(), Circle()}),
         [](GameObject& o) {
             o.SetPosition({1e30f, 0});
         },
         "Thing: Body moved to (1e+30, 0), outside the world; it stays where it was"},
        {"ForceNotFinite", Thing({BodyJson(), Circle()}),
         [](GameObject& o) {
             o.GetComponent<Body>()->AddForce({std::numeric_limits<float>::infinity(), 0});
         },
         "Thing: Body motion that is not finite; ignored"},
    };
}

class RunTimeValues : public ::testing::TestWithParam<RunTime> {};

// Whatever the value, the run must end without an abort, log its complaint once and leave finite
// numbers in each Box2D body.
TEST_P(RunTimeValues, NeverReachBox2DAsTheyAre) {
    const RunTime& row = GetParam();
    Engine engine;
    Log::Capture capture;
    engine.LoadSceneFromJson("RunTime", Scene(row.thing), "RunTime.json");
    GameObject& thing = *engine.Find("Thing");
    row.poke(thing);
    // Several steps rather than one, so a complaint repeated on each step would push the count
    // below past 1.
    for (int i = 0; i < 20; ++i) engine.Frame(Time::kFixedStep);
    // Rows with an empty text expect no particular line and are judged by the body checks alone.
    if (*row.logged) {
        // `rfind` from position 0 matches only at the start of a line, so a row may give just the
        // beginning of the message.
        auto said =
            std::count_if(capture.Lines().begin(), capture.Lines().end(),
                          [&](const std::string& l) { return l.rfind(row.logged, 0) == 0; });
        EXPECT_EQ(said, 1) << ::testing::PrintToString(capture.Lines());
    }
    // Walks Box2D's own list, so the floor and the static bodies of bare colliders are checked
    // along with the one under test.
    for (b2Body* b = engine.Service<PhysicsWorld>().b2world().GetBodyList(); b; b = b->GetNext()) {
        EXPECT_TRUE(b->GetPosition().IsValid());
        EXPECT_TRUE(b->GetLinearVelocity().IsValid());
        EXPECT_TRUE(std::isfinite(b->GetMass()) && std::isfinite(b->GetInertia()));
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, RunTimeValues, ::testing::ValuesIn(RunTimeRows()),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace wk::test
