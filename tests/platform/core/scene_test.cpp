/*
 * Checks how scenes come and go: loading one beside or in place of another, loading and unloading
 * over several frames, building objects from prefabs, and reporting bad data. Small scenes are
 * written as JSON in the tests, while prefabs and background loads use fixture folders that must
 * be made known before anything is loaded from them. Outcomes are read by looking objects and
 * scenes up by name, or from the error a failed load gives.
 */
#include <gtest/gtest.h>

#include "probe.h"
#include "support/search_dir.h"

using nlohmann::json;

namespace {
// nlohmann turns a list of string-keyed pairs into an object, so the extra braces around the inner
// lists make "objects" and "components" arrays of one element. The probe's id repeats the object's
// name.
json OneObject(const std::string& name, bool survive = false) {
    return {{"objects",
             {{{"name", name},
               {"surviveLoads", survive},
               {"components", {{{"type", "Probe"}, {"id", name}}}}}}}};
}
}  // namespace

TEST(Scenes, AdditiveLoadAndUnloadKeepSurvivors) {
    wk::Engine engine;
    engine.LoadSceneFromJson("Main", OneObject("Manager", true), "Main.json", wk::LoadMode::Single);
    engine.LoadSceneFromJson("Menu", OneObject("Menu"), "Menu.json", wk::LoadMode::Additive);
    EXPECT_NE(engine.Find("Manager"), nullptr);
    EXPECT_NE(engine.Find("Menu"), nullptr);

    // Taken before the unload, to show that the handle empties at once, without a frame in
    // between.
    wk::Handle<wk::GameObject> menu = engine.Find("Menu");
    engine.UnloadScene(*engine.FindScene("Menu"));
    EXPECT_FALSE(menu);
    EXPECT_NE(engine.Find("Manager"), nullptr);

    // A single load replaces every scene but what survives loads.
    engine.LoadSceneFromJson("Level", OneObject("Clock"), "Level.json", wk::LoadMode::Single);
    // Manager outlives the scene it was loaded with: it is still found although Main is gone.
    EXPECT_NE(engine.Find("Manager"), nullptr);
    EXPECT_EQ(engine.FindScene("Main"), nullptr);
    EXPECT_NE(engine.Find("Clock"), nullptr);
}

TEST(Scenes, BackgroundLoadAndUnloadFinishOnALaterFrame) {
    wk::Engine engine;
    engine.AddSceneDir(WAKEUP_TEST_DIR "/fixtures/scenes");
    auto op = engine.LoadSceneAsync("TwoProbes");
    EXPECT_FALSE(op->Done());
    // How many frames a background load needs is not fixed, so the loop runs until it is done. The
    // limit of 600 keeps a load that never finishes from hanging the test.
    for (int i = 0; i < 600 && !op->Done(); ++i) engine.Frame(1.0 / 60);
    ASSERT_TRUE(op->Done());
    EXPECT_EQ(op->error, "");
    EXPECT_NE(engine.Find("First"), nullptr);

    // The unload only takes effect in the next frame; until then its objects can still be found.
    auto un = engine.UnloadSceneAsync("TwoProbes");
    EXPECT_FALSE(un->Done());
    EXPECT_NE(engine.Find("First"), nullptr);
    engine.Frame(1.0 / 60);
    EXPECT_TRUE(un->Done());
    EXPECT_EQ(engine.Find("First"), nullptr);

    // A background load reports failure through the operation's error text, and still counts as
    // done.
    auto missing = engine.LoadSceneAsync("NoSuchScene");
    for (int i = 0; i < 10 && !missing->Done(); ++i) engine.Frame(1.0 / 60);
    EXPECT_TRUE(missing->Done());
    EXPECT_NE(missing->error.find("NoSuchScene"), std::string::npos);
}

TEST(Scenes, PrefabInstancesTakeOverrides) {
    // Declared before the engine, so the folder stays searchable until the engine has been
    // destroyed.
    testsupport::ScopedSearchDir<wk::PrefabLibrary> fixtures{WAKEUP_TEST_DIR "/fixtures/prefabs"};
    wk::Engine engine;
    auto& s = engine.LoadSceneFromJson("S", json::parse(R"({"objects": [
      {"prefab": "Crate", "name": "Crate 2", "position": [4, 1],
       "overrides": {"Probe": {"count": 9}, "Lid:Probe": {"id": "lid2"}}}
    ]})"),
                                       "S.json");
    // The override key "Probe" means the component on the prefab's root, and "Lid:Probe" the one
    // on its child Lid. Overrides merge setting by setting: count becomes 9 while id keeps the
    // prefab's "crate".
    wk::GameObject* crate = s.Find("Crate 2");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->Position(), wk::Vec2(4, 1));
    EXPECT_EQ(crate->tag, "crate");  // from the prefab
    auto* p = crate->GetComponent<probe::Probe>();
    EXPECT_EQ(p->count, 9);
    EXPECT_EQ(p->id, "crate");
    EXPECT_EQ(crate->Find("Lid")->GetComponent<probe::Probe>()->id, "lid2");
    EXPECT_EQ(p->target.get(), crate->Find("Lid"));
}

TEST(Scenes, LoadErrorsNameTheFileAndThePath) {
    testsupport::ScopedSearchDir<wk::PrefabLibrary> fixtures{WAKEUP_TEST_DIR "/fixtures/prefabs"};
    // Each row holds a well-formed document with one mistake, the JSON pointer to the offending
    // value or key, and words the message must contain.
    struct Case {
        const char* doc;
        const char* path;
        const char* words;
    } cases[] = {
        {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         "/objects/0/components/0/type", "unknown component type"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "speeed": 1}]}]})",
         "/objects/0/components/0/speeed", "unknown setting"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "count": "3"}]}]})",
         "/objects/0/components/0/count", "expected an integer"},
        {R"({"objects": [{"name": "A", "children": [{"components": [{"type": "Probe", "speed": true}]}]}]})",
         "/objects/0/children/0/components/0/speed", "expected a number"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "target": "Nowhere/Else"}]}]})",
         "/objects/0/components/0/target", "no object at"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "onPing": [{"target": "A", "op": "Fly"}]}]}]})",
         "/objects/0/components/0/onPing/0/op", "offers the operation"},
        {R"({"objects": [{"name": "A", "colour": 1}]})", "/objects/0/colour", "unknown field"},
        {R"({"objects": [{"prefab": "Missing"}]})", "/objects/0/prefab", "no prefab"},
        {R"({"objects": [{"prefab": "Crate", "overrides": {"Lid:Body": {}}}]})",
         "/objects/0/overrides/Lid:Body", "no component"},
        {R"({"objects": [{"name": "A", "layer": "Nope"}]})", "/objects/0/layer", "unknown layer"},
    };
    for (const auto& c : cases) {
        wk::Engine engine;
        try {
            engine.LoadSceneFromJson("Bad", json::parse(c.doc), "Bad.json");
            // Reached only when the load did not throw; it records the failure and lets the
            // remaining rows run.
            ADD_FAILURE() << "no error for " << c.doc;
        } catch (const wk::LoadError& e) {
            EXPECT_EQ(e.file(), "Bad.json");
            EXPECT_EQ(e.jsonPath(), c.path) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
        }
        // Nothing of a failed load remains, and the engine keeps running.
        EXPECT_EQ(engine.FindScene("Bad"), nullptr);
        engine.Frame(1.0 / 60);
    }

    // Bad syntax has to come from a file: in the table above json::parse would throw in the test
    // itself, before the engine saw the text.
    wk::Engine engine;
    engine.AddSceneDir(WAKEUP_TEST_DIR "/fixtures/scenes");
    try {
        engine.LoadScene("BrokenSyntax");
        ADD_FAILURE() << "no error for bad syntax";
    } catch (const wk::LoadError& e) {
        EXPECT_NE(std::string(e.what()).find("BrokenSyntax.json"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("line 3"), std::string::npos) << e.what();
    }
}
