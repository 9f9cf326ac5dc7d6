/*
 * Checks the moments a component goes through, from scene load through activation, copying and
 * destruction. The tests load a small scene from JSON, drive the engine by hand with Frame or
 * RunFor, and read what the probes left behind: the shared journal for one-off moments, counters
 * for per-frame calls. The journal outlives a single test, so a test that reads it clears it
 * before loading. No time passes between frames, which makes it possible to check what happens at
 * once and what waits for the next frame.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "probe.h"

using nlohmann::json;
using probe::Journal;

namespace {

// Gives the position of the first match, or -1 when the entry is absent. As -1 lies below every
// real index, "did not happen" can be written as less than 0 and "happened" as at least 0.
std::ptrdiff_t IndexOf(const std::string& entry) {
    auto& j = Journal();
    auto it = std::find(j.begin(), j.end(), entry);
    return it == j.end() ? -1 : it - j.begin();
}

// B starts inactive, C carries the early type although it comes last at the top level, and D hangs
// under C to show what a parent does to its child.
json ThreeObjects() {
    return json::parse(R"({"objects": [
      {"name": "A", "components": [{"type": "Probe", "id": "a"}]},
      {"name": "B", "active": false, "components": [{"type": "Probe", "id": "b"}]},
      {"name": "C", "components": [{"type": "EarlyProbe", "id": "c"}],
       "children": [{"name": "D", "components": [{"type": "Probe", "id": "d"}]}]}
    ]})");
}

}  // namespace

// Set-up order beats document order: c comes first through its Order of -100, then a and d in the
// order the JSON lists them. Awake and OnEnable run as a pair for one component before the next
// gets its Awake.
TEST(LifeCycle, CreationOfTheWholeLoadBeforeAnyStartInSetUpOrder) {
    Journal().clear();
    wk::Engine engine;
    engine.LoadSceneFromJson("S", ThreeObjects(), "S.json");
    // The early type is created first; nothing has started yet; B is inactive so not created.
    std::vector<std::string> expected = {"c.Awake",    "c.OnEnable", "a.Awake",
                                         "a.OnEnable", "d.Awake",    "d.OnEnable"};
    EXPECT_EQ(Journal(), expected);
    engine.Frame(1.0 / 60);
    // d.OnEnable is the last set-up entry, at index 5, so a.Start must come at 6 or later.
    EXPECT_GT(IndexOf("a.Start"), IndexOf("d.OnEnable"));
    EXPECT_EQ(IndexOf("b.Awake"), -1);
}

TEST(LifeCycle, InactiveObjectsAreCreatedAtFirstActivationAndReEnabledLater) {
    Journal().clear();
    wk::Engine engine;
    auto& scene = engine.LoadSceneFromJson("S", ThreeObjects(), "S.json");
    engine.Frame(1.0 / 60);
    // Find also returns inactive objects; without that B could not be reached to switch it on.
    wk::GameObject* b = scene.Find("B");
    ASSERT_NE(b, nullptr);
    b->SetActive(true);
    EXPECT_GE(IndexOf("b.Awake"), 0);
    EXPECT_LT(IndexOf("b.Start"), 0);  // start waits for the next frame step
    engine.Frame(1.0 / 60);
    EXPECT_GE(IndexOf("b.Start"), 0);

    // Emptied so that the exact comparison below sees the off and on pair alone.
    Journal().clear();
    b->SetActive(false);
    b->SetActive(true);
    std::vector<std::string> expected = {"b.OnDisable", "b.OnEnable"};
    EXPECT_EQ(Journal(), expected);  // no second creation or start

    // A parent's flag governs its children.
    wk::GameObject* c = scene.Find("C");
    Journal().clear();
    c->SetActive(false);
    EXPECT_FALSE(scene.Find("C/D")->activeInHierarchy());
    EXPECT_GE(IndexOf("d.OnDisable"), 0);
    auto* d = scene.Find("C/D")->GetComponent<probe::Probe>();
    // The earlier frames already counted, so the check compares with this snapshot and not with 0.
    int updates = d->updates;
    engine.Frame(1.0 / 60);
    EXPECT_EQ(d->updates, updates);  // no per-frame calls while inactive
}

// Destroying C takes its child D along, and both handles read as absent right after the call,
// before another frame has run.
TEST(LifeCycle, DestroyDisablesThenDestroysAndHandlesReadAbsent) {
    Journal().clear();
    wk::Engine engine;
    auto& scene = engine.LoadSceneFromJson("S", ThreeObjects(), "S.json");
    wk::Handle<wk::GameObject> c = scene.Find("C");
    wk::Handle<probe::Probe> d = scene.Find("C/D")->GetComponent<probe::Probe>();
    ASSERT_TRUE(c && d);
    engine.Destroy(c.get());
    EXPECT_FALSE(c);
    EXPECT_FALSE(d);
    EXPECT_TRUE(c == nullptr);
    EXPECT_LT(IndexOf("d.OnDisable"), IndexOf("d.OnDestroy"));
    EXPECT_EQ(scene.Find("C"), nullptr);
    engine.Frame(1.0 / 60);  // the memory goes at the end of the frame; nothing dangles
    EXPECT_FALSE(d);

    // Destroy after a delay counts game time.
    wk::Handle<wk::GameObject> a = scene.Find("A");
    // 0.4 s is short of the 0.5 s delay; 0.2 s more makes 0.6 s and passes it.
    engine.Destroy(a.get(), 0.5);
    engine.RunFor(0.4);
    EXPECT_TRUE(a);
    engine.RunFor(0.2);
    EXPECT_FALSE(a);
}

TEST(LifeCycle, ACopyOfANestedObjectIsThatObjectAlone) {
    // Built objects keep their own node to copy from, however deep they sit.
    wk::Engine engine;
    auto& scene = engine.LoadSceneFromJson("S", json::parse(R"({"objects": [
      {"name": "Root", "children": [
        {"name": "Mid", "components": [{"type": "Probe", "id": "m", "count": 5}],
         "children": [{"name": "Leaf"}]}]}
    ]})"),
                                           "S.json");
    // The copy has Mid as its root, so Leaf is found directly beneath it and a search for Mid
    // inside it finds nothing.
    wk::GameObject* copy = engine.Instantiate(*scene.Find("Root/Mid"), {1, 1});
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name, "Mid(Clone)");
    auto* p = copy->GetComponent<probe::Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->count, 5);
    EXPECT_NE(copy->Find("Leaf"), nullptr);
    EXPECT_EQ(copy->Find("Mid"), nullptr);
}

TEST(LifeCycle, TemplateCopiesArePlacedAndIndependent) {
    wk::Engine engine;
    auto& scene = engine.LoadSceneFromJson("S", json::parse(R"({"objects": [
      {"name": "Template", "active": false, "components": [{"type": "Probe", "id": "t", "count": 3,
        "target": "./Part"}], "children": [{"name": "Part"}]}
    ]})"),
                                           "S.json");
    // The template's "./Part" is a path relative to the object that holds the component, which is
    // why it can be resolved anew for a copy.
    wk::GameObject* templ = scene.Find("Template");
    wk::GameObject* copy = engine.Instantiate(*templ, {2, 3});
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Position(), wk::Vec2(2, 3));
    EXPECT_FALSE(copy->activeSelf());  // copies keep the template's flag
    copy->SetActive(true);
    auto* p = copy->GetComponent<probe::Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->count, 3);
    // A reference inside the template points inside the copy.
    EXPECT_EQ(p->target.get(), copy->Find("Part"));
    EXPECT_NE(p->target.get(), templ->Find("Part"));
}

// Src names Dst before the JSON has declared it, so targets may point forward in the document.
// Both bindings run in one Fire, without a frame: 0 + 5 + 2 = 7.
TEST(LifeCycle, BoundEventsCallOperationsWithArguments) {
    wk::Engine engine;
    auto& scene = engine.LoadSceneFromJson("S", json::parse(R"({"objects": [
      {"name": "Src", "components": [{"type": "Probe", "id": "src",
        "onPing": [{"target": "Dst", "op": "Add", "arg": 5}, {"target": "Dst", "op": "Add", "arg": 2}]}]},
      {"name": "Dst", "components": [{"type": "Probe", "id": "dst"}]}
    ]})"),
                                           "S.json");
    scene.Find("Src")->GetComponent<probe::Probe>()->onPing.Fire();
    EXPECT_EQ(scene.Find("Dst")->GetComponent<probe::Probe>()->count, 7);
}

TEST(LifeCycle, PerFrameAndPerStepCallsReachTypesThatOnlyInheritThem) {
    // EarlyProbe declares no calls of its own: it has Probe's. A plain component has neither and
    // must not upset the ones beside it.
    wk::Engine engine;
    auto& scene = engine.LoadSceneFromJson("S", json::parse(R"({"objects": [
      {"name": "Own", "components": [{"type": "Probe", "id": "own"}]},
      {"name": "Heir", "components": [{"type": "EarlyProbe", "id": "heir"}]},
      {"name": "Plain", "components": [{"type": "EarlyProbe", "id": "plain"}]}
    ]})"),
                                           "S.json");
    scene.Find("Plain")->AddComponent<wk::Component>();
    // A frame of exactly one fixed step brings one Update and one FixedUpdate, so both counters
    // end at 3. Three frames of 1/60 s would hold only two steps.
    for (int i = 0; i < 3; ++i) engine.Frame(wk::Time::kFixedStep);
    for (const char* name : {"Own", "Heir", "Plain"}) {
        SCOPED_TRACE(name);
        // Asking for the base type also finds an EarlyProbe.
        auto* p = scene.Find(name)->GetComponent<probe::Probe>();
        EXPECT_EQ(p->updates, 3);
        EXPECT_EQ(p->fixedUpdates, 3);
    }
}
