/*
 * Plays animation controllers parsed from small JSON documents and checks what each step of time
 * does to the object that carries them. Advancing an animator moves its clip time, sends the
 * events it crosses as named operations to the object's components, and writes track values into
 * the object and its children. Probe components record the events, so the tests can count them.
 * Tests that need exact steps call Advance directly; those about time scale, activation and scene
 * loading let the engine run frames. The last two tests turn to loading, where a faulty document
 * must raise an error that names the exact place.
 */
#include "platform/anim/animator.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/fade_group.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "support/search_dir.h"

namespace {

using json = nlohmann::json;

// Records the animation events it receives, with the game and real time they came at.
class AnimProbe : public wk::Component {
  public:
    // The time is the engine's real time when the event arrived, not clip time or game time. A
    // test that wants game time has to subtract the stretch during which game time stood still.
    struct Hit {
        std::string what;
        double time;
    };
    std::vector<Hit> hits;
    static void Describe(wk::TypeBuilder<AnimProbe>& t) {
        // These strings are what an event's "op" refers to. An operation may take the event's
        // argument, as Hit does, or take none, as Jump and Hide do.
        t.Op("Hit", &AnimProbe::OnHit).Op("Jump", &AnimProbe::Jump).Op("Hide", &AnimProbe::Hide);
    }
    void OnHit(const json& arg) {
        // Text arguments are stored bare, so Count("half") finds them. Dumping a string as JSON
        // would keep its quotes, and nothing would match.
        hits.push_back(
            {arg.is_string() ? arg.get<std::string>() : arg.dump(), engine().time().realtime});
    }
    // Switches the animator to clip 2 from inside an event.
    void Jump() { gameObject().GetComponent<wk::Animator>()->SetState(2); }
    void Hide() { gameObject().SetActive(false); }
    int Count(const std::string& what) const {
        int n = 0;
        for (auto& h : hits) n += h.what == what;
        return n;
    }
};

// A second receiver: events reach every component that offers the operation.
class AnimProbeTwin : public AnimProbe {
  public:
    static void Describe(wk::TypeBuilder<AnimProbeTwin>& t) {
        // The twin needs a method of its own here, because &AnimProbeTwin::OnHit would have the
        // type of a pointer to a member of AnimProbe.
        t.Op("Hit", &AnimProbeTwin::TwinHit);
    }
    void TwinHit(const json& arg) { OnHit(arg); }
};

}  // namespace

// The registrations stand outside the unnamed namespace, which is closed before them and reopened
// after.
WK_COMPONENT(AnimProbe)
WK_COMPONENT(AnimProbeTwin)

namespace {

// Builds the controller as a shared const object, so that the animator can keep it alive after the
// caller lets go. Parse throws a LoadError on a bad document, with "Test.json" as its file.
std::shared_ptr<const wk::AnimController> Controller(const json& doc) {
    return std::make_shared<const wk::AnimController>(
        wk::AnimController::Parse(doc, "Test.json", "Test"));
}

// Clip 0 loops every second with events at 0, 0.5 and 1 (the end); clip 1 plays once.
const json kTicks = json::parse(R"({
  "default": 0,
  "clips": {
    "0": {"length": 1, "loop": true,
          "events": [{"time": 0, "op": "Hit", "arg": "start"},
                     {"time": 0.5, "op": "Hit", "arg": "half"},
                     {"time": 1, "op": "Hit", "arg": "end"}]},
    "1": {"length": 0.5,
          "events": [{"time": 0, "op": "Hit", "arg": "one-start"},
                     {"time": 0.25, "op": "Hit", "arg": "one-mid"},
                     {"time": 0.5, "op": "Hit", "arg": "one-end"}]},
    "2": {"length": 1, "events": [{"time": 0, "op": "Hit", "arg": "two-start"}]}
  }
})");

// One engine with one animated object. The engine owns the object and its components, so the raw
// pointers are good only as long as the rig. The probe is there before the controller is set,
// ready for the first event. A document without "default" starts in clip 0 as well.
struct Rig {
    wk::Engine engine;
    wk::GameObject* obj;
    wk::Animator* anim;
    AnimProbe* probe;
    explicit Rig(const json& doc = kTicks, bool realTime = false) {
        obj = &engine.CreateObject("Animated");
        probe = obj->AddComponent<AnimProbe>();
        anim = obj->AddComponent<wk::Animator>();
        anim->realTime = realTime;
        anim->SetController(Controller(doc));
    }
};

// Counts depend only on the clip time crossed, not on how it is cut into steps. Each event must
// fire once per pass, even when one step covers several passes or lands exactly on an event.
TEST(Animator, EventsFireOncePerCrossingWhateverTheStepSizes) {
    struct Case {
        const char* name;
        std::vector<double> steps;
        int start, half, end;
    };
    // In 2.25 s the start event falls at 0, 1 and 2, the half at 0.5 and 1.5, and the end at 1 and
    // 2, which gives 3, 2, 2. Landing exactly on the end also fires the start of the next pass, so
    // two steps of 0.5 give two starts. Steps of zero length do not even fire the event at time 0,
    // because the clip has not begun to move.
    const Case cases[] = {
        // The start event fires when the clip starts, and again at every wrap.
        {"small steps over 2.25 s", std::vector<double>(9, 0.25), 3, 2, 2},
        {"one big step over two wraps", {2.25}, 3, 2, 2},
        {"landing exactly on the half and the end", {0.5, 0.5}, 2, 1, 1},
        {"landing on the end twice", {1.0, 1.0}, 3, 2, 2},
        {"not reaching the half", {0.3, 0.1}, 1, 0, 0},
        {"zero steps fire nothing", {0, 0}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        for (double dt : c.steps) rig.anim->Advance(dt);
        EXPECT_EQ(rig.probe->Count("start"), c.start);
        EXPECT_EQ(rig.probe->Count("half"), c.half);
        EXPECT_EQ(rig.probe->Count("end"), c.end);
    }
}

TEST(Animator, ClipThatDoesNotLoopFiresEachEventOnceAndHolds) {
    Rig rig;
    rig.anim->SetState(1);
    rig.anim->Advance(0.2);
    EXPECT_EQ(rig.probe->Count("one-start"), 1);
    EXPECT_EQ(rig.probe->Count("one-mid"), 0);
    rig.anim->Advance(5);  // far past the end: the end event once, then nothing
    rig.anim->Advance(5);
    EXPECT_EQ(rig.probe->Count("one-mid"), 1);
    EXPECT_EQ(rig.probe->Count("one-end"), 1);
    EXPECT_TRUE(rig.anim->clipFinished());
    // The clip time stops at the clip's length of 0.5, although 10.2 s were advanced. Holding
    // there is also what keeps the end event from firing again.
    EXPECT_DOUBLE_EQ(rig.anim->clipTime(), 0.5);
}

// Both animators run on one engine, so the same frames feed both and only the choice of clock
// tells them apart.
TEST(Animator, RunsOnGameTimeOrRealTimeInFrameStepFive) {
    Rig game;  // the engine of this rig runs both objects
    auto& rtObj = game.engine.CreateObject("Menu");
    auto* rtProbe = rtObj.AddComponent<AnimProbe>();
    auto* rt = rtObj.AddComponent<wk::Animator>();
    rt->realTime = true;
    rt->SetController(Controller(kTicks));

    game.engine.time().timeScale = 0;
    game.engine.RunFor(1.2);
    // Frozen game time: not even the start event; the real-time controller went on.
    EXPECT_EQ(game.probe->Count("start"), 0);
    // Steps of zero game time leave the clip before its start event, just as the zero steps above
    // do.
    EXPECT_DOUBLE_EQ(game.anim->clipTime(), 0);
    // In 1.2 s of real time the looping clip starts at 0 and wraps at 1, which makes two starts.
    // The second half event would come only at 1.5.
    EXPECT_EQ(rtProbe->Count("start"), 2);
    EXPECT_EQ(rtProbe->Count("half"), 1);

    game.engine.time().timeScale = 1;
    game.engine.RunFor(0.6);
    EXPECT_EQ(game.probe->Count("start"), 1);
    EXPECT_EQ(game.probe->Count("half"), 1);
    // The half event came in the first frame at or past 0.5 s of game time.
    ASSERT_EQ(game.probe->hits.size(), 2u);
    // The hit carries real time, and game time stood still for the first 1.2 s, so the subtraction
    // gives its game time. An event is seen only when a frame passes it, hence the allowance of
    // one frame of 1/60 s.
    EXPECT_NEAR(game.probe->hits[1].time - 1.2, 0.5, 1.0 / 60 + 1e-6);

    // Half speed takes twice as long.
    game.anim->speed = 0.5;
    game.engine.RunFor(0.7);  // 0.6 + 0.35
    EXPECT_EQ(game.probe->Count("end"), 0);
    // At half speed 0.15 s adds only 0.075 to the clip: 0.95 becomes 1.025, just past the end
    // event at 1.
    game.engine.RunFor(0.15);  // past 1
    EXPECT_EQ(game.probe->Count("end"), 1);
}

// Two values have to be kept apart: GetState is the number last set, clipState is the clip that is
// playing. They differ as long as the number has no clip of its own.
TEST(Animator, StateChangesFollowTheRules) {
    Rig rig;
    rig.anim->SetState(1);
    rig.anim->Advance(0.1);
    EXPECT_EQ(rig.probe->Count("one-start"), 1);

    rig.anim->SetState(1);  // the current value again: nothing restarts
    rig.anim->Advance(0.1);
    EXPECT_EQ(rig.probe->Count("one-start"), 1);
    EXPECT_NEAR(rig.anim->clipTime(), 0.2, 1e-12);

    // The integer named "state" is the same value that SetState writes. An unknown number is
    // stored but leaves the running clip and its time alone.
    rig.anim->SetInteger("state", 7);  // no clip for 7: clip 1 plays on
    EXPECT_EQ(rig.anim->GetState(), 7);
    EXPECT_EQ(rig.anim->clipState(), 1);
    rig.anim->Advance(0.1);
    EXPECT_NEAR(rig.anim->clipTime(), 0.3, 1e-12);

    // Clip 1 is already playing, yet it restarts. The new number is compared with the last one
    // set, 7, and not with the clip in progress, so going from 7 to 1 counts as a change.
    rig.anim->SetState(1);  // a new value again: its clip from the beginning
    EXPECT_DOUBLE_EQ(rig.anim->clipTime(), 0);
    rig.anim->Advance(0.01);
    EXPECT_EQ(rig.probe->Count("one-start"), 2);
}

TEST(Animator, DeactivatingResetsToTheDefault) {
    Rig rig;
    rig.anim->SetState(1);
    rig.anim->Advance(0.3);
    // The reset comes with the deactivation itself: state and clip time are checked before another
    // frame has run.
    rig.obj->SetActive(false);
    EXPECT_EQ(rig.anim->GetState(), 0);
    EXPECT_EQ(rig.anim->clipState(), 0);
    EXPECT_DOUBLE_EQ(rig.anim->clipTime(), 0);
    rig.engine.RunFor(0.1);  // inactive: not advanced
    // Clip 1 was chosen before the first step, so clip 0 has not played in this test yet. A start
    // event here could only come from advancing an inactive object.
    EXPECT_EQ(rig.probe->Count("start"), 0);

    rig.obj->SetActive(true);
    rig.engine.RunFor(0.1);
    EXPECT_EQ(rig.probe->Count("start"), 1);
    EXPECT_EQ(rig.anim->clipState(), 0);
}

// An event handler may change the very animator that is sending events. The rest of the step then
// belongs to a clip that is no longer playing and has to be dropped.
TEST(Animator, EventThatSwitchesOrDeactivatesStopsTheRestOfTheStep) {
    {
        // Clip 0 jumps to clip 2 at 0.25; its own later events must not fire in that step.
        Rig jump(json::parse(R"({"clips": {
            "0": {"length": 1, "events": [{"time": 0.25, "op": "Jump"},
                                          {"time": 0.5, "op": "Hit", "arg": "late"}]},
            "2": {"length": 1, "events": [{"time": 0, "op": "Hit", "arg": "two-start"}]}}})"));
        // One step of 0.75 crosses both the jump at 0.25 and the hit at 0.5, so "late" would fire
        // if the animator went on through the old clip's events.
        jump.anim->Advance(0.75);
        EXPECT_EQ(jump.probe->Count("late"), 0);
        EXPECT_EQ(jump.anim->clipState(), 2);
        jump.anim->Advance(0.1);
        EXPECT_EQ(jump.probe->Count("two-start"), 1);
    }
    Rig hide(json::parse(R"({"clips": {
        "0": {"length": 1, "events": [{"time": 0.25, "op": "Hide"},
                                      {"time": 0.5, "op": "Hit", "arg": "late"}]}}})"));
    hide.anim->Advance(0.75);
    EXPECT_FALSE(hide.obj->activeInHierarchy());
    EXPECT_EQ(hide.probe->Count("late"), 0);
    // The deactivation resets the clip time to 0 in the middle of the step. Finishing the step
    // must not write 0.75 over it.
    EXPECT_DOUBLE_EQ(hide.anim->clipTime(), 0);  // reset
}

// The event goes to both components that offer Hit, and each keeps its own list, so each counts
// one.
TEST(Animator, EventsReachEveryComponentOfferingTheOperation) {
    Rig rig;
    auto* twin = rig.obj->AddComponent<AnimProbeTwin>();
    rig.anim->Advance(0.6);
    EXPECT_EQ(rig.probe->Count("half"), 1);
    EXPECT_EQ(twin->Count("half"), 1);
}

TEST(Animator, TracksWriteChildrenAndSprites) {
    // A key is a pair of time and value. Active and sprite hold a key's value until the next key,
    // while alpha, color, offset, scale and rotation are blended between keys. A scale may be one
    // number for both axes or a pair. "./Light" and "Face" both reach children, and a track
    // without a target writes to the animated object itself.
    const json doc = json::parse(R"({"clips": {"0": {"length": 1, "tracks": [
        {"target": "./Light", "property": "active", "keys": [[0, false], [0.5, true]]},
        {"target": "Face", "property": "alpha", "keys": [[0, 1], [1, 0]]},
        {"target": "Face", "property": "color", "keys": [[0, [1, 0, 0, 1]], [1, [0, 0, 1, 1]]]},
        {"target": "Face", "property": "sprite", "keys": [[0, "eyes_open"], [0.6, "eyes_shut"]]},
        {"target": "Face", "property": "offset", "keys": [[0, [0, 0]], [1, [2, -4]]]},
        {"target": "Face", "property": "scale", "keys": [[0, 1], [1, [3, 2]]]},
        {"property": "rotation", "keys": [[0, 0], [1, 90]]}
    ]}}})");
    wk::Engine engine;
    auto& obj = engine.CreateObject("Clock");
    // A rest rotation other than 0 shows that the track adds to it: half way through the clip the
    // result is 10 + 45 = 55.
    obj.localRotation = 10;
    auto& light = engine.CreateObject("Light", &obj);
    auto& face = engine.CreateObject("Face", &obj);
    face.localPosition = {1, 1};  // rest pose: offsets and scales are relative to it
    face.localScale = {2, 2};
    auto* sprite = face.AddComponent<wk::SpriteRenderer>();
    auto* anim = obj.AddComponent<wk::Animator>();
    anim->SetController(Controller(doc));

    struct Expect {
        double at;
        bool lightOn;
        float alpha;
        wk::Color color;
        const char* sprite;
        wk::Vec2 position, scale;
        float rotation;
    };
    // At 0.25 the offset is a quarter of (2, -4), so position (1, 1) becomes (1.5, 0). The scale
    // factors are 1.5 and 1.25, which turn the rest scale of 2 into 3 and 2.5. The rotation is 10
    // + 22.5 = 32.5.
    const Expect table[] = {
        {0.25, false, 0.75f, {0.75f, 0, 0.25f, 1}, "eyes_open", {1.5f, 0}, {3, 2.5f}, 32.5f},
        {0.5, true, 0.5f, {0.5f, 0, 0.5f, 1}, "eyes_open", {2, -1}, {4, 3}, 55},
        {0.75, true, 0.25f, {0.25f, 0, 0.75f, 1}, "eyes_shut", {2.5f, -2}, {5, 3.5f}, 77.5f},
        {1.5, true, 0, {0, 0, 1, 1}, "eyes_shut", {3, -3}, {6, 4}, 100},  // holds the end
    };
    double now = 0;
    for (const auto& e : table) {
        SCOPED_TRACE(e.at);
        // Advance takes a step and not a point in time, so each row advances by the difference
        // from the row before. The last step runs from 0.75 to 1.5 and passes the end at 1, where
        // a clip that does not loop stays.
        anim->Advance(e.at - now);
        now = e.at;
        EXPECT_EQ(light.activeSelf(), e.lightOn);
        EXPECT_FLOAT_EQ(sprite->alpha, e.alpha);
        EXPECT_NEAR(sprite->color.r, e.color.r, 1e-6);
        EXPECT_NEAR(sprite->color.b, e.color.b, 1e-6);
        EXPECT_EQ(sprite->sprite, e.sprite);
        EXPECT_NEAR(face.localPosition.x, e.position.x, 1e-5);
        EXPECT_NEAR(face.localPosition.y, e.position.y, 1e-5);
        EXPECT_NEAR(face.localScale.x, e.scale.x, 1e-5);
        EXPECT_NEAR(face.localScale.y, e.scale.y, 1e-5);
        EXPECT_NEAR(obj.localRotation, e.rotation, 1e-4);
    }
}

// The same property lands in different fields: alpha goes to the color's alpha on a text but to
// the group's own alpha on a fade group. Colors may be written as hex strings too. At 0.75 the
// badge's green has fallen from 1 to 0.25, and its sprite changed at 0.5.
TEST(Animator, TracksReachInterfaceImagesTextsAndFadeGroups) {
    const json doc = json::parse(R"({"clips": {"0": {"length": 1, "tracks": [
        {"target": "./Badge", "property": "color", "keys": [[0, "#FFFFFF"], [1, "#FF0000"]]},
        {"target": "./Badge", "property": "sprite", "keys": [[0, "star_empty"], [0.5, "star"]]},
        {"target": "./Digits", "property": "alpha", "keys": [[0, 1], [1, 0]]},
        {"property": "alpha", "keys": [[0, 0], [1, 1]]}
    ]}}})");
    wk::Engine engine;
    auto& panel = engine.CreateObject("Panel");
    auto* fade = panel.AddComponent<wk::FadeGroup>();
    auto* badge = engine.CreateObject("Badge", &panel).AddComponent<wk::Image>();
    auto* digits = engine.CreateObject("Digits", &panel).AddComponent<wk::Text>();
    auto* anim = panel.AddComponent<wk::Animator>();
    anim->SetController(Controller(doc));
    anim->Advance(0.75);
    EXPECT_NEAR(badge->color.g, 0.25f, 1e-6);
    EXPECT_EQ(badge->sprite, "star");
    EXPECT_NEAR(digits->color.a, 0.25f, 1e-6);
    EXPECT_NEAR(fade->alpha, 0.75f, 1e-6);
}

TEST(Animator, MissingTrackTargetIsLoggedOnceAndPickedUpLater) {
    wk::Log::Capture cap;
    Rig rig(json::parse(R"({"clips": {"0": {"length": 1, "loop": true, "tracks": [
        {"target": "./Late", "property": "active", "keys": [[0, false]]}]}}})"));
    // Two steps miss the target and only one line may be logged, or a missing child would fill the
    // log frame after frame.
    rig.anim->Advance(0.1);
    rig.anim->Advance(0.1);
    EXPECT_EQ(cap.Count("Animator Animated: no object \"./Late\" for track 0 of clip 0"), 1u);
    // The new object starts out active and the track's only key is false, so finding it inactive
    // after the next step proves that the track has found its target.
    auto& late = rig.engine.CreateObject("Late", rig.obj);
    rig.anim->Advance(0.1);
    EXPECT_FALSE(late.activeSelf());
}

// The target object stays the same while the component that takes the value comes and goes. A
// track may therefore not rely on the component it found first.
TEST(Animator, WritesFollowComponentsJoiningAndLeavingTheTarget) {
    Rig rig(json::parse(R"({"clips": {"0": {"length": 1, "loop": true, "tracks": [
        {"target": "./Face", "property": "alpha", "keys": [[0, 0], [1, 1]]}]}}})"));
    auto& face = rig.engine.CreateObject("Face", rig.obj);
    rig.anim->Advance(0.25);  // nothing on the face takes the value yet
    auto* first = face.AddComponent<wk::SpriteRenderer>();
    rig.anim->Advance(0.25);
    EXPECT_FLOAT_EQ(first->alpha, 0.5f);
    // The first renderer is destroyed before the next step, so a write through a remembered
    // pointer would hit a dead component. The value for 0.75 has to reach the replacement.
    rig.engine.Destroy(first);
    auto* second = face.AddComponent<wk::SpriteRenderer>();
    rig.anim->Advance(0.25);
    EXPECT_FLOAT_EQ(second->alpha, 0.75f);
}

// Swaps its animator's controller from inside an event, dropping the only other owner of the
// clip that is playing.
class ControllerSwapper : public wk::Component {
  public:
    static void Describe(wk::TypeBuilder<ControllerSwapper>& t) {
        t.Op("Swap", &ControllerSwapper::Swap);
    }
    void Swap(const json& arg) {
        gameObject().GetComponent<wk::Animator>()->SetController(
            Controller(json::parse(R"({"clips": {"0": {"length": 1}}})")));
        // The argument is read only after the swap, on purpose. It is a reference into the old
        // clip's data, which would dangle here if SetController freed that clip at once.
        received.push_back(arg.get<std::string>());
    }
    std::vector<std::string> received;
};

}  // namespace
WK_COMPONENT(ControllerSwapper)
namespace {

TEST(Animator, EventThatSwapsTheControllerFinishesOnTheClipItCameFrom) {
    // Every component of the object hears the event after the swap, with its argument intact
    // (the old clip's data lives until the advance is over).
    wk::Engine engine;
    // A swapper stands on each side of the animator. The second hears the event after the first
    // has already replaced the controller, and then replaces it once more.
    auto& obj = engine.CreateObject("Swapping");
    auto* first = obj.AddComponent<ControllerSwapper>();
    auto* anim = obj.AddComponent<wk::Animator>();
    auto* second = obj.AddComponent<ControllerSwapper>();
    // The controller is passed as a temporary, which leaves the animator as its only owner.
    // Keeping it in a local variable would hide a clip that is freed too early.
    anim->SetController(Controller(json::parse(R"({"clips": {"0": {"length": 1, "events": [
        {"time": 0.5, "op": "Swap", "arg": "a long argument that lives on the heap"}]}}})")));
    anim->Advance(0.75);
    const std::vector<std::string> expected = {"a long argument that lives on the heap"};
    EXPECT_EQ(first->received, expected);
    EXPECT_EQ(second->received, expected);
    // The step had 0.25 s left after the event at 0.5. None of it is passed on to the new clip,
    // which begins at exactly 0.
    EXPECT_EQ(anim->clipTime(), 0);  // the new controller's clip, from its start
    anim->Advance(0.25);
    EXPECT_DOUBLE_EQ(anim->clipTime(), 0.25);
}

TEST(AnimController, BadFilesNameTheFaultyPath) {
    struct Case {
        const char* doc;
        const char* path;
    };
    // Each path is a JSON pointer to the faulty value, with array positions counted from 0:
    // "/clips/0/tracks/0/keys/1/0" is the time of the second key, which lies before the first.
    // Unknown names such as "speed" or "when" are errors and not ignored. Key and event times must
    // lie within the clip's length, so 2 and 1.5 are refused in a clip of length 1.
    const Case cases[] = {
        {R"([])", "/"},
        {R"({"clips": {}, "speed": 2})", "/speed"},
        {R"({"default": "idle", "clips": {}})", "/default"},
        {R"({"clips": {"idle": {"length": 1}}})", "/clips/idle"},
        {R"({"clips": {"0": {"loop": true}}})", "/clips/0/length"},
        {R"({"clips": {"0": {"length": 0, "loop": true}}})", "/clips/0/length"},
        {R"({"clips": {"0": {"length": 1, "tracks": [{"property": "alfa", "keys": [[0, 1]]}]}}})",
         "/clips/0/tracks/0/property"},
        {R"({"clips": {"0": {"length": 1, "tracks": [{"property": "alpha", "keys": []}]}}})",
         "/clips/0/tracks/0/keys"},
        {R"({"clips": {"0": {"length": 1, "tracks": [
             {"property": "alpha", "keys": [[0.5, 1], [0.2, 0]]}]}}})",
         "/clips/0/tracks/0/keys/1/0"},
        {R"({"clips": {"0": {"length": 1, "tracks": [{"property": "offset", "keys": [[0, 1]]}]}}})",
         "/clips/0/tracks/0/keys/0/1"},
        {R"({"clips": {"0": {"length": 1, "tracks": [
             {"property": "color", "keys": [[0, "red"]]}]}}})",
         "/clips/0/tracks/0/keys/0/1"},
        {R"({"clips": {"0": {"length": 1, "tracks": [
             {"property": "active", "keys": [[2, true]]}]}}})",
         "/clips/0/tracks/0/keys/0/0"},
        {R"({"clips": {"0": {"length": 1, "events": [{"time": 1.5, "op": "Hit"}]}}})",
         "/clips/0/events/0/time"},
        {R"({"clips": {"0": {"length": 1, "events": [{"time": 0.5}]}}})", "/clips/0/events/0/op"},
        {R"({"clips": {"0": {"length": 1, "events": [{"time": 0.5, "op": "Hit", "when": 1}]}}})",
         "/clips/0/events/0/when"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.doc);
        // The exception is caught by hand because its file and path are checked, not just its
        // type. Reaching the line after Parse means that the document was accepted.
        try {
            wk::AnimController::Parse(json::parse(c.doc), "Bad.json", "Bad");
            ADD_FAILURE() << "no error";
        } catch (const wk::LoadError& e) {
            EXPECT_EQ(e.file(), "Bad.json");
            // The whole document has the empty string as its pointer. The table writes "/" for it.
            EXPECT_EQ(e.jsonPath(), std::string(c.path) == "/" ? "" : c.path) << e.what();
        }
    }
}

TEST(AnimController, ScenesLoadControllersByNameAndRejectBadOnes) {
    // Controllers are looked up by name in this folder for as long as the object lives, so it has
    // to be set before the scenes load.
    testsupport::ScopedSearchDir<wk::ControllerLibrary> fixtures{WAKEUP_TEST_DIR "/fixtures/anim"};
    wk::Engine engine;
    const json good = json::parse(R"({"objects": [{"name": "Blinker", "components": [
        {"type": "AnimProbe"}, {"type": "Animator", "controller": "TestBlink"}]}]})");
    engine.LoadSceneFromJson("Good", good, "Good.json");
    auto* probe = engine.Find("Blinker")->GetComponent<AnimProbe>();
    engine.RunFor(0.55);
    EXPECT_EQ(probe->Count("blink"), 1);

    const json bad = json::parse(R"({"objects": [{"name": "Broken", "components": [
        {"type": "Animator", "controller": "TestBroken"}]}]})");
    try {
        engine.LoadSceneFromJson("Bad", bad, "BadScene.json");
        ADD_FAILURE() << "no error";
    } catch (const wk::LoadError& e) {
        std::string what = e.what();
        // The error points into the scene, at the field that names the controller. The controller
        // file's own name and path are kept in the message, so both ends of the fault can be
        // found.
        EXPECT_EQ(e.file(), "BadScene.json");
        EXPECT_EQ(e.jsonPath(), "/objects/0/components/0/controller");
        EXPECT_NE(what.find("TestBroken.json: /clips/0/tracks/0/property"), std::string::npos)
            << what;
    }
    // A controller name that leads to no file fails the whole scene load with the same error type,
    // instead of leaving an animator without clips.
    EXPECT_THROW(engine.LoadSceneFromJson("Missing", json::parse(R"({"objects": [{"components": [
        {"type": "Animator", "controller": "NoSuchController"}]}]})"),
                                          "Missing.json"),
                 wk::LoadError);
}

}  // namespace
