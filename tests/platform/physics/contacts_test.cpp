// Contact and trigger events: when they arrive, who hears them, what they say, and how they end.
#include <gmock/gmock.h>

#include "physics_fixture.h"
#include "platform/physics/b2_convert.h"

namespace wk::test {
namespace {

using ::testing::ElementsAre;

// Adds a bounded wait to the shared fixture. The step in which a falling body lands depends on
// gravity, shape and solver, so these tests wait for the first event instead of counting steps.
class Contacts : public PhysicsTest {
  protected:
    // Steps until `r` has heard something, at most `limit` steps.
    bool StepUntil(Recorder& r, int limit = 200) {
        // The log is checked before each step, so the loop stops right after the step that
        // delivered the first event, with nothing later mixed in. If the recorder already holds an
        // entry, no step runs at all.
        for (int i = 0; i < limit && r.heard.empty(); ++i) Step();
        // False means the limit ran out in silence. Callers assert on this, which keeps a later
        // `collisions[0]` from reading an empty list.
        return !r.heard.empty();
    }
};

// One landing is heard from both sides. The crate splits body and collider over two objects, so
// its side shows which fields follow the collider (the shell) and which follow the body (the
// crate).
TEST_F(Contacts, AfterTheStepToTheColliderAndBodyObjectsWithTheOtherObjectRule) {
    GameObject& floor = StaticBox("Floor", {0, 0}, {10, 1});
    floor.tag = "ground";
    auto* floorLog = floor.AddComponent<Recorder>();
    // The crate's body is on the root, its collider on a child.
    GameObject& crate = Object("Crate", {0, 2});
    crate.tag = "crate";
    Body* body = crate.AddComponent<Body>();
    GameObject& shell = Object("Shell", {0, 0}, &crate);
    shell.tag = "shell";
    shell.AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f});
    auto* crateLog = crate.AddComponent<Recorder>();
    auto* shellLog = shell.AddComponent<Recorder>();
    // Disabled on purpose: being switched off does not keep a component from hearing contacts, as
    // the expectation on its log shows.
    auto* switchedOff = shell.AddComponent<Recorder>();
    switchedOff->SetEnabled(false);

    bool unlockedInHandler = false;
    Vec2 transformInHandler, bodyInHandler;
    // The handler only copies what it sees into locals, and the checks follow after the step. It
    // reads the crate both through its transform and straight from Box2D, so a pose not yet
    // written back would show as a difference.
    crateLog->react = [&](const std::string&, const Collision&) {
        unlockedInHandler = !world().locked();
        transformInHandler = crate.Position();
        bodyInHandler = FromB2(body->b2body()->GetPosition());
    };
    ASSERT_TRUE(StepUntil(*floorLog));

    EXPECT_THAT(floorLog->heard, ElementsAre("enter Shell"));
    EXPECT_THAT(crateLog->heard, ElementsAre("enter Floor"));
    EXPECT_THAT(shellLog->heard, ElementsAre("enter Floor"));
    EXPECT_THAT(switchedOff->heard, ElementsAre("enter Floor"));
    EXPECT_TRUE(unlockedInHandler);
    EXPECT_EQ(transformInHandler, bodyInHandler);  // the step's poses are already written back

    // The floor hears of the shell collider, the crate's body and object.
    const Collision& seenByFloor = floorLog->collisions[0];
    // `self` is the hearer's own collider, and the `other` fields describe the far side.
    EXPECT_EQ(seenByFloor.self.get(), floor.GetComponent<BoxCollider>());
    EXPECT_EQ(seenByFloor.otherCollider.get(), shell.GetComponent<BoxCollider>());
    EXPECT_EQ(seenByFloor.otherColliderObject.get(), &shell);
    EXPECT_EQ(seenByFloor.otherBody.get(), body);
    EXPECT_EQ(seenByFloor.otherObject.get(), &crate);
    EXPECT_EQ(seenByFloor.otherColliderTag, "shell");
    EXPECT_EQ(seenByFloor.otherObjectTag, "crate");
    EXPECT_FALSE(seenByFloor.trigger);
    ASSERT_FALSE(seenByFloor.points.empty());
    // The floor is 1 high and centred on 0, so its top, where the points must lie, is at 0.5.
    for (Vec2 p : seenByFloor.points) EXPECT_NEAR(p.y, 0.5f, 0.05f);
    EXPECT_NEAR(seenByFloor.normal.y, 1.f, 1e-4f);    // floor → crate
    // The crate drops from 2 to 0.75, which gives about 4.9 m/s. The loose bound of 1 is there to
    // pin the sign, not the speed.
    EXPECT_LT(seenByFloor.relativeVelocity.y, -1.f);  // the crate comes down at it

    // The crate's side: a bare collider has no body, so the other object is its own object.
    const Collision& seenByCrate = crateLog->collisions[0];
    // The recorder sits on the crate, but `self` still names the collider that touched, which is
    // the shell's.
    EXPECT_EQ(seenByCrate.self.get(), shell.GetComponent<BoxCollider>());
    EXPECT_EQ(seenByCrate.otherBody.get(), nullptr);
    EXPECT_EQ(seenByCrate.otherObject.get(), &floor);
    // Same contact, other side: normal and relative velocity both flip their sign compared with
    // what the floor saw.
    EXPECT_NEAR(seenByCrate.normal.y, -1.f, 1e-4f);
    EXPECT_GT(seenByCrate.relativeVelocity.y, 1.f);
}

// The crate rests (asleep) on a block; the block leaves the world.
struct Removal {
    const char* name;
    // True removes the block with `Destroy`, false with `SetActive(false)`. The exit is expected
    // either way, but only a deactivated block can still be named and asked for its own log.
    bool destroy;
};

class BlockRemoval : public Contacts, public ::testing::WithParamInterface<Removal> {};

// The block's top is at 0.5 and the crate's half height is 0.25, so it rests at 0.75 and starts 1
// cm above that. The floor lies far lower, which leaves room to fall once the block goes.
TEST_P(BlockRemoval, EndsItsContactsWithExitEventsAndTheSleeperFalls) {
    StaticBox("Floor", {0, -3}, {10, 1});
    GameObject& block = StaticBox("Block", {0, 0}, {2, 1});
    block.tag = "ice";
    auto* blockLog = block.AddComponent<Recorder>();
    GameObject& crate = Object("Crate", {0, 0.76f});
    Body* body = crate.AddComponent<Body>();
    crate.AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f});
    auto* crateLog = crate.AddComponent<Recorder>();
    // Three seconds, long enough for Box2D to put the resting crate to sleep. The sleep is a
    // precondition: without it the fall at the end would not show that removing the block wakes a
    // sleeper.
    Step(150);
    ASSERT_THAT(crateLog->heard, ElementsAre("enter Block"));
    ASSERT_FALSE(body->IsAwake());
    float restingY = crate.Position().y;

    if (GetParam().destroy)
        engine.Destroy(&block);
    else
        block.SetActive(false);
    EXPECT_EQ(crateLog->heard.size(), 1u);  // not before the next step
    Step();

    // An assertion rather than an expectation, as the lines below index entry 1.
    ASSERT_EQ(crateLog->heard.size(), 2u);
    // The tag is kept in the event itself, so it can be read when the object behind it no longer
    // exists.
    EXPECT_EQ(crateLog->collisions[1].otherColliderTag, "ice");  // even once destroyed
    if (GetParam().destroy) {
        EXPECT_EQ(crateLog->heard[1], "exit (gone)");
    } else {
        EXPECT_EQ(crateLog->heard[1], "exit Block");
        EXPECT_EQ(crateLog->collisions[1].otherColliderObject.get(), &block);
        // Checked in this branch only: a destroyed block takes its recorder with it, and
        // `blockLog` must not be used then.
        EXPECT_THAT(blockLog->heard, ElementsAre("enter Crate", "exit Crate"));
    }
    Step(10);
    // Ten steps of free fall cover about 0.2 m, twice what is asked for.
    EXPECT_LT(crate.Position().y, restingY - 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Contacts, BlockRemoval,
                         ::testing::Values(Removal{"Deactivated", false},
                                           Removal{"Destroyed", true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Contacts, ObjectsReactivatedBeginAgain) {
    StaticBox("Floor", {0, 0}, {10, 1});
    GameObject& ball = Ball("Ball", {0, 0.76f});
    auto* log = ball.AddComponent<Recorder>();
    Step(20);
    ball.SetActive(false);
    // This step, taken while the ball is out of play, delivers the exit. The new enter then comes
    // from the steps after it is switched on again.
    Step();
    ball.SetActive(true);
    Step(2);
    EXPECT_THAT(log->heard, ElementsAre("enter Floor", "exit Floor", "enter Floor"));
}

// Which pairs meet: Box2D lets sensors meet dynamic bodies only.
struct TriggerCase {
    const char* name;
    BodyKind moverKind;
    bool moverIsTrigger;
    bool zoneIsTrigger;
    // What the zone's recorder must hold, in order. The mover's list is derived from it, so a row
    // states each event once.
    std::vector<std::string> zoneHears;
    // Whether the mover ends up wholly below the zone.
    bool passesThrough;
};

class Triggers : public Contacts, public ::testing::WithParamInterface<TriggerCase> {};

// The mover starts clear of the zone, with its underside at 1.25 against a top at 0.25, so each
// enter is a real arrival and not an overlap present from the start.
TEST_P(Triggers, MeetWhatBox2DLetsThemMeet) {
    const TriggerCase& tc = GetParam();
    GameObject& zone = StaticBox("Zone", {0, 0}, {4, 0.5f});
    zone.GetComponent<BoxCollider>()->SetTrigger(tc.zoneIsTrigger);
    auto* zoneLog = zone.AddComponent<Recorder>();
    GameObject& mover = Ball("Mover", {0, 1.5f});
    Body* body = mover.GetComponent<Body>();
    body->SetKind(tc.moverKind);
    body->SetVelocity({0, -5});
    mover.GetComponent<CircleCollider>()->SetTrigger(tc.moverIsTrigger);
    auto* moverLog = mover.AddComponent<Recorder>();
    Step(40);  // 0.8 s: well past the zone at 5 m/s

    EXPECT_EQ(zoneLog->heard, tc.zoneHears);
    std::vector<std::string> moverHears;
    // Keeps the word before the space and swaps the name: "trigger-enter Mover" becomes
    // "trigger-enter Zone". An empty list stays empty, so both sides must then be silent.
    for (auto& h : tc.zoneHears) moverHears.push_back(h.substr(0, h.find(' ')) + " Zone");
    EXPECT_EQ(moverLog->heard, moverHears);
    // The zone's underside is at -0.25 and the ball's radius is 0.25, so a centre below -0.5 means
    // the ball has left it entirely.
    EXPECT_EQ(mover.Position().y < -0.5f, tc.passesThrough);
}

// The driven rows expect silence even against a solid zone: Box2D makes contacts only where at
// least one of the two bodies is dynamic, and the zone is static.
INSTANTIATE_TEST_SUITE_P(
    Contacts, Triggers,
    ::testing::Values(
        TriggerCase{"DynamicThroughTriggerZone",
                    BodyKind::Dynamic,
                    false,
                    true,
                    {"trigger-enter Mover", "trigger-exit Mover"},
                    true},
        TriggerCase{"DynamicTriggerThroughSolid",
                    BodyKind::Dynamic,
                    true,
                    false,
                    {"trigger-enter Mover", "trigger-exit Mover"},
                    true},
        TriggerCase{"DynamicOntoSolid", BodyKind::Dynamic, false, false, {"enter Mover"}, false},
        TriggerCase{"DrivenThroughTriggerZone", BodyKind::Driven, false, true, {}, true},
        TriggerCase{"DrivenThroughSolid", BodyKind::Driven, false, false, {}, true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Contacts, HandlersMayChangeKindAndTriggerOfTheBodyBeingReported) {
    StaticBox("Floor", {0, 0}, {10, 1});
    GameObject& ball = Ball("Ball", {0, 2});
    Body* body = ball.GetComponent<Body>();
    auto* log = ball.AddComponent<Recorder>();
    log->react = [&](const std::string& what, const Collision&) {
        // The change made here ends the contact, and that exit reaches this same handler. The
        // early return keeps it from applying the change again.
        if (what != "enter") return;
        body->SetKind(BodyKind::Static);
        ball.GetComponent<CircleCollider>()->SetTrigger(true);
    };
    ASSERT_TRUE(StepUntil(*log));
    EXPECT_EQ(body->kind(), BodyKind::Static);
    // Checked in Box2D as well as in the component, so a kind that was only noted and not passed
    // on would fail.
    EXPECT_EQ(body->b2body()->GetType(), b2_staticBody);
    EXPECT_TRUE(ball.GetComponent<CircleCollider>()->fixtures()[0]->IsSensor());
    Vec2 stopped = ball.Position();
    Step(20);
    // Exact equality is right here, since a static body is not moved by the simulation.
    EXPECT_EQ(ball.Position(), stopped);
    // The solid contact ended with the change; static meets static no more.
    EXPECT_THAT(log->heard, ElementsAre("enter Floor", "exit Floor"));
}

// The ball destroys itself in its first event while a second is still due. Its count must stay at
// 1, yet each block must get a complete pair of events.
TEST_F(Contacts, ADestroyedObjectHearsNoLaterEventsOfTheStep) {
    // The ball lands across two blocks at once: two events in one step.
    GameObject& left = StaticBox("Left", {-0.5f, 0}, {1, 1});
    GameObject& right = StaticBox("Right", {0.5f, 0}, {1, 1});
    auto* leftLog = left.AddComponent<Recorder>();
    auto* rightLog = right.AddComponent<Recorder>();
    GameObject& ball = Ball("Ball", {0, 2});
    ball.tag = "ball";
    int ballHeard = 0;  // the ball's own recorder goes with it
    ball.AddComponent<Recorder>()->react = [&](const std::string&, const Collision&) {
        ++ballHeard;
        engine.Destroy(&ball);
    };
    ASSERT_TRUE(StepUntil(*leftLog));
    EXPECT_EQ(ballHeard, 1);
    // Both blocks still hear the landing and, the ball gone, its end: enters and exits pair up.
    for (Recorder* block : {leftLog, rightLog}) {
        ASSERT_EQ(block->heard.size(), 2u);
        // Only the first word is compared. Whether the ball can still be named depends on which
        // block is told before the ball destroys itself.
        EXPECT_EQ(block->heard[0].substr(0, 6), "enter ");
        EXPECT_EQ(block->heard[1], "exit (gone)");
        for (const Collision& c : block->collisions) EXPECT_EQ(c.otherColliderTag, "ball");
    }
    Step(5);
    // The two blocks are still there but are bare colliders, so they do not add to this count.
    EXPECT_EQ(world().bodyCount(), 0u);
}

// The ball rests at 0.75, inside the zone, which spans 0.5 to 1.5. Each change below either leaves
// a touch in place, and must add no event, or really ends it.
TEST_F(Contacts, ReshapingKeepsTouchesThatStillHoldAndTriggerSwapsReplaceThem) {
    GameObject& floor = StaticBox("Floor", {0, 0}, {4, 1});
    auto* floorLog = floor.AddComponent<Recorder>();
    GameObject& zone = StaticBox("Zone", {0, 1}, {1, 1});
    zone.GetComponent<BoxCollider>()->SetTrigger(true);
    auto* zoneLog = zone.AddComponent<Recorder>();
    GameObject& ball = Ball("Ball", {0, 0.76f});
    Step(100);
    ASSERT_FALSE(ball.GetComponent<Body>()->IsAwake());
    ASSERT_THAT(floorLog->heard, ElementsAre("enter Ball"));

    zone.GetComponent<BoxCollider>()->SetSize({2, 2});  // the sleeper must notice it is still in
    Step(3);
    EXPECT_THAT(zoneLog->heard, ElementsAre("trigger-enter Ball"));
    floor.GetComponent<BoxCollider>()->SetSize({6, 1});
    // With the size of 6 this makes the floor 9 m wide. It stays under the ball throughout, so no
    // second enter may appear.
    floor.localScale = {1.5f, 1};  // the shape follows the scale too
    Step(3);
    EXPECT_THAT(floorLog->heard, ElementsAre("enter Ball"));
    EXPECT_TRUE(
        ball.GetComponent<CircleCollider>()->IsTouching(*floor.GetComponent<BoxCollider>()));

    // With the scale of 1.5 still set, the floor becomes 0.3 m wide and ends up around x = 3, well
    // away from the ball at 0.
    floor.GetComponent<BoxCollider>()->SetSize({0.2f, 1});
    floor.localPosition = {3, 0};  // moved away from under the ball: the touch ends
    Step(3);
    EXPECT_THAT(floorLog->heard, ElementsAre("enter Ball", "exit Ball"));

    floor.localPosition = {0, 0};
    floor.GetComponent<BoxCollider>()->SetSize({6, 1});
    // The ball has dropped since the floor went away. At 0.7 its underside is at 0.45, 5 cm into
    // the floor, so the touch is back at once.
    ball.SetPosition({0, 0.7f});
    Step();
    // Drops the events of the setup, so the log shows the swap alone. The order matters too: the
    // solid touch ends before the trigger touch begins.
    floorLog->heard.clear();
    floor.GetComponent<BoxCollider>()->SetTrigger(true);
    Step();
    EXPECT_THAT(floorLog->heard, ElementsAre("exit Ball", "trigger-enter Ball"));
}

// Five points make four segments. Rolling from one to the next must not look like leaving the
// ground and landing again, so a single enter is expected and no exit.
TEST_F(Contacts, ChainSegmentsMakeOneTouchPerCollider) {
    GameObject& ground = Object("Ground", {0, 0});
    ground.AddComponent<EdgeCollider>()->SetPoints({{-3, 0}, {-1, 0}, {0, 0}, {1, 0}, {3, 0}});
    auto* groundLog = ground.AddComponent<Recorder>();
    GameObject& ball = Ball("Ball", {-2, 0.3f});
    ball.GetComponent<Body>()->SetVelocity({3, 0});
    ball.GetComponent<Body>()->SetRollingResistance(0);
    Step(60);  // rolls over every joint
    EXPECT_GT(ball.Position().x, 0.5f);
    EXPECT_NEAR(ball.Position().y, 0.25f, 0.02f);  // on top: the line is solid from above
    EXPECT_THAT(groundLog->heard, ElementsAre("enter Ball"));
}

}  // namespace
}  // namespace wk::test
