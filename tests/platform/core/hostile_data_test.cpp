// Data that tries to crash or exhaust the loader: every document ends in a load error naming the
// file and the JSON path, and the engine runs on.
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "platform/core/load_limits.h"
#include "platform/core/log.h"
#include "probe.h"
#include "support/temp_dir.h"

using nlohmann::json;

namespace {

// A module's codec written carelessly (no type check) and one with a plain bug.
struct Careless {
    int n = 0;
};
struct Buggy {};
}  // namespace

// A string makes get<int>() throw the JSON library's own type error, which knows neither the scene
// file nor the settings path. The loader has to turn it into a LoadError and add both.
template <>
struct wk::Codec<Careless> {
    static void Read(const json& j, Careless& out, LoadContext&, const std::string&) {
        out.n = j.get<int>();
    }
};
// Throws whatever the value is, and throws something that is no JSON error, so a test can tell bad
// data from a bug in a codec.
template <>
struct wk::Codec<Buggy> {
    static void Read(const json&, Buggy&, LoadContext&, const std::string&) {
        throw std::logic_error("a programmer's mistake");
    }
};

namespace {

// Puts both codecs behind ordinary settings, so a scene chooses the failure by naming "careless"
// or "buggy".
class Sloppy : public wk::Component {
  public:
    Careless careless;
    Buggy buggy;
    static void Describe(wk::TypeBuilder<Sloppy>& t) {
        t.Setting("careless", &Sloppy::careless).Setting("buggy", &Sloppy::buggy);
    }
};

// Records how many roots its scene still holds when it is destroyed.
class UnloadWitness : public wk::Component {
  public:
    // One list for the whole process, so a test clears it before the step it measures.
    static std::vector<std::size_t>& Seen() {
        static std::vector<std::size_t> seen;
        return seen;
    }
    // Reads the size during the teardown, which shows whether roots destroyed earlier have already
    // left the list.
    void OnDestroy() override { Seen().push_back(gameObject().scene()->roots().size()); }
};

}  // namespace

WK_COMPONENT(Sloppy)
WK_COMPONENT(UnloadWitness)

namespace {

// Gives n root objects and no nesting, so the object count is the one limit it can reach. With
// 20001 objects the first one too many has index 20000, the path the test expects.
json Flat(std::size_t n) {
    json objects = json::array();
    for (std::size_t i = 0; i < n; ++i) objects.push_back({{"name", "O"}});
    return {{"objects", objects}};
}

// `n` objects, each the only child of the one before (by moves: copying a deep value recurses).
json Nest(json node, int n, const json& around) {
    // Starts at 1 because `node` is already the innermost level: n = 3 wraps twice, and n = 1 not
    // at all. Each round copies the small `around` and moves the growing part, so building stays
    // linear in n.
    for (int i = 1; i < n; ++i) {
        json outer = around;
        outer["children"] = json::array();
        outer["children"].push_back(std::move(node));
        node = std::move(outer);
    }
    json doc = {{"objects", json::array()}};
    doc["objects"].push_back(std::move(node));
    return doc;
}

json Nested(int n) {
    return Nest({{"name", "Bottom"}}, n, {{"name", "Level"}});
}

// `n` instances of Crate, each added as a child of the one before.
json NestedInstances(int n) {
    return Nest({{"prefab", "Crate"}}, n, {{"prefab", "Crate"}});
}

// The probe always lands at /objects/0/components/0, which is why the expected paths of these
// cases begin there. `probeSettings` is laid over the type, so it may hold any of the probe's
// settings.
json WithProbe(const json& probeSettings) {
    json probe = {{"type", "Probe"}};
    probe.update(probeSettings);
    return {{"objects", {{{"name", "A"}, {"components", {probe}}}}}};
}

// Binds a single entry to onPing, so its path ends in /onPing/0. A target of "A" is the object
// that carries the probe itself.
json Ping(const json& entry) {
    return WithProbe({{"onPing", {entry}}});
}

TEST(HostileData, EveryDocumentIsALoadErrorNamingThePath) {
    // The search folders belong to the library and not to an engine, so one call serves the
    // engines of all cases below.
    wk::PrefabLibrary::AddSearchDir(WAKEUP_TEST_DIR "/fixtures/prefabs");
    json deepValue = json::array();
    // Ends 301 arrays deep, past the JSON limit of 256. It sits inside one setting, so object
    // nesting stays at a single level and cannot be what fails.
    for (int i = 0; i < 300; ++i) deepValue = json::array({deepValue});
    // The byte 0xff occurs nowhere in valid UTF-8.
    const std::string notText = "bad \xff name";
    // The limits are spelled out as text in the expected words and paths (20000, 256, 64, 16),
    // while the documents are sized from wk::limits. Whoever changes a limit must change these
    // strings too. Some cases fail only in combination: one FanOut4 instance fits, two do not, so
    // the error points at /objects/1. Others sit just past an edge: -2147483649 is one below the
    // smallest 32-bit int, and 4294967296 is 2^32, which would become 0 if cut to 32 bits.
    const struct Case {
        const char* what;
        // Held as a value and not as text, because the cases with invalid UTF-8 could not be
        // written as JSON that parses.
        json doc;
        // A part of the path is enough: for deep documents the full one would run to dozens of
        // steps.
        const char* path;   // found in the error's JSON path
        const char* words;  // found in its message
    } cases[] = {
        // Prefab cycles, found before anything is built.
        {"A contains B contains A", json::parse(R"({"objects": [{"prefab": "CycleA"}]})"),
         "/objects/0 (prefab CycleA)/children/0 (prefab CycleB)/children/0/children/0/prefab",
         "prefab cycle: CycleA.json contains CycleB.json contains CycleA.json"},
        {"the cycle entered half way", json::parse(R"({"objects": [{"prefab": "CycleB"}]})"),
         "(prefab CycleA)/children/0/prefab", "CycleB.json contains CycleA.json contains CycleB"},
        {"a child instance of itself", json::parse(R"({"objects": [{"prefab": "SelfNested"}]})"),
         "/objects/0 (prefab SelfNested)/children/0/prefab",
         "SelfNested.json contains SelfNested.json"},
        {"a root instance of itself", json::parse(R"({"objects": [{"prefab": "SelfRoot"}]})"),
         "/objects/0 (prefab SelfRoot)/prefab", "SelfRoot.json contains SelfRoot.json"},
        {"through an instance's added children",
         json::parse(R"({"objects": [{"name": "A", "children": [{"prefab": "CycleViaAdded"}]}]})"),
         "/objects/0/children/0 (prefab CycleViaAdded)/children/0/children/0/prefab",
         "CycleViaAdded.json contains CycleViaAdded.json"},
        // Resource bombs, refused by counting before building.
        {"a million objects by fan-out", json::parse(R"({"objects": [{"prefab": "FanOut6"}]})"),
         "(prefab FanOut6)/children/", "builds more than 20000 objects"},
        {"a scene of instances past the limit together",
         json::parse(R"({"objects": [{"prefab": "FanOut4"}, {"prefab": "FanOut4"}]})"),
         "/objects/1", "the scene builds more than"},
        {"flat objects past the limit", Flat(wk::limits::kObjectsPerLoad + 1), "/objects/20000",
         "the scene builds more than 20000 objects"},
        {"objects nested thousands deep", Nested(5000), "/objects/0/children/0/children/0",
         "nested deeper than 256"},
        {"objects nested past the limit", Nested(wk::limits::kObjectDepth + 1),
         "/objects/0/children/0/children/0", "objects nest deeper than 64"},
        {"instances nested past the limit", NestedInstances(wk::limits::kPrefabDepth + 1),
         "/objects/0/children/0/children/0", "prefab instances nest deeper than 16"},
        {"a setting nested past the JSON limit", WithProbe({{"id", deepValue}}),
         "/objects/0/components/0/id/0/0/0", "nested deeper than 256"},
        // Numbers that do not fit where they go.
        {"a position past float", json::parse(R"({"objects": [{"position": [1e300, 0]}]})"),
         "/objects/0/position/0", "out of range"},
        {"a rotation past float", json::parse(R"({"objects": [{"rotation": -3.5e38}]})"),
         "/objects/0/rotation", "out of range"},
        {"a uniform scale past float", json::parse(R"({"objects": [{"scale": 1e39}]})"),
         "/objects/0/scale", "out of range"},
        {"a float setting past float", WithProbe({{"speed", 1e39}}),
         "/objects/0/components/0/speed", "out of range"},
        {"an int setting past int", WithProbe({{"count", 4294967296}}),
         "/objects/0/components/0/count", "out of range"},
        {"an int setting past int64", WithProbe({{"count", 18446744073709551615u}}),
         "/objects/0/components/0/count", "out of range"},
        {"a whole float past int", WithProbe({{"count", 3e9}}), "/objects/0/components/0/count",
         "out of range"},
        {"a whole float below int", WithProbe({{"count", -2147483649.0}}),
         "/objects/0/components/0/count", "out of range"},
        {"a layer that wraps to 0", json::parse(R"({"objects": [{"layer": 4294967296}]})"),
         "/objects/0/layer", "out of range"},
        // Text that is not UTF-8 (a document built in code; the parser refuses it in files).
        {"a name", {{"objects", {{{"name", notText}}}}}, "/objects/0/name", "UTF-8"},
        {"a tag", {{"objects", {{{"tag", notText}}}}}, "/objects/0/tag", "UTF-8"},
        {"a string setting", WithProbe({{"id", notText}}), "/objects/0/components/0/id", "UTF-8"},
        // Members of the wrong type where overrides look for children and components.
        {"an added child named by a number",
         json::parse(
             R"({"objects": [{"prefab": "Crate", "children": [{"name": 5}], "overrides": {"X:Probe": {}}}]})"),
         "/objects/0/overrides/X:Probe", "no child"},
        {"an added child that is a number",
         json::parse(
             R"({"objects": [{"prefab": "Crate", "children": [5], "overrides": {"X:Probe": {}}}]})"),
         "/objects/0/overrides/X:Probe", "no child"},
        {"an added component that is a number",
         json::parse(
             R"({"objects": [{"prefab": "Crate", "components": [5], "overrides": {"Body": {}}}]})"),
         "/objects/0/overrides/Body", "no component"},
        {"a nested instance whose overrides are a number",
         json::parse(R"({"objects": [{"prefab": "Crate",
             "children": [{"prefab": "Crate", "name": "Inner", "overrides": 5}],
             "overrides": {"Inner/Lid:Probe": {"id": "x"}}}]})"),
         "/objects/0/overrides/Inner/Lid:Probe", "not an object"},
        {"children added to a prefab whose children are a number",
         json::parse(R"({"objects": [{"prefab": "BadChildren", "children": [{}]}]})"),
         "/objects/0 (prefab BadChildren)/children", "expected an array"},
        {"a module's codec that lets a type error slip",
         json::parse(R"({"objects": [{"components": [{"type": "Sloppy", "careless": "x"}]}]})"),
         "/objects/0/components/0/careless", "type must be number"},
        // Names that are no file names.
        {"a prefab name a NUL would cut short",
         json::parse(R"({"objects": [{"prefab": "Crate.json\u0000"}]})"), "/objects/0/prefab",
         "no prefab named"},
        {"a prefab name too long for a file system call",
         {{"objects", {{{"prefab", std::string(5000, 'x')}}}}},
         "/objects/0/prefab",
         "no prefab named"},
        // Bound events: the operation, and its argument, checked at load.
        {"an argument of the wrong type", Ping({{"target", "A"}, {"op", "Add"}, {"arg", "three"}}),
         "/objects/0/components/0/onPing/0/arg", "expected an integer"},
        {"an argument out of range", Ping({{"target", "A"}, {"op", "Add"}, {"arg", 1e10}}),
         "/objects/0/components/0/onPing/0/arg", "out of range"},
        {"an argument for an operation that takes none",
         Ping({{"target", "A"}, {"op", "Ping"}, {"arg", 1}}),
         "/objects/0/components/0/onPing/0/arg", "Probe.Ping takes no argument"},
        {"no argument for an operation that needs one", Ping({{"target", "A"}, {"op", "Add"}}),
         "/objects/0/components/0/onPing/0", "Probe.Add needs an argument"},
    };
    // By reference, since a copy of the 5000-level document would recurse through all of it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new engine per case, so that nothing left by one failed load can affect the next.
        wk::Engine engine;
        try {
            engine.LoadSceneFromJson("Bad", c.doc, "Bad.json");
            // Reached when the load succeeds. An exception of another type is not caught below and
            // fails the test as well.
            ADD_FAILURE() << "no error";
        } catch (const wk::LoadError& e) {
            // The file is the scene that was asked for, even when the fault lies in a prefab; the
            // prefab shows up inside the path, as in "/objects/0 (prefab CycleA)".
            EXPECT_EQ(e.file(), "Bad.json");
            EXPECT_NE(e.jsonPath().find(c.path), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
        }
        // A failed load must leave no half-built scene behind, and a frame must still run
        // afterwards.
        EXPECT_EQ(engine.FindScene("Bad"), nullptr);
        engine.Frame(1.0 / 60);
    }
}

// Prefabs whose roots are instances of the next: nesting without a cycle and without a level
// of objects, so only the count of instances stops it.
TEST(HostileData, PrefabInstancesNestNoDeeperThanTheLimit) {
    testsupport::TempDir dir;
    // With the limit at 16 this makes 17 files, Chain0 to Chain16. Chain1 to Chain16 are 16
    // instances and just fit; starting at Chain0 makes 17.
    const int last = wk::limits::kPrefabDepth;
    for (int k = 0; k < last; ++k)
        std::ofstream(dir / ("Chain" + std::to_string(k) + ".json"))
            << json{{"prefab", "Chain" + std::to_string(k + 1)}}.dump();
    // The end of the chain holds no prefab. The stream is a temporary, so the file is closed, and
    // its text written out, before anything loads it.
    std::ofstream(dir / ("Chain" + std::to_string(last) + ".json")) << R"({"name": "End"})";
    wk::PrefabLibrary::AddSearchDir(dir.Path());
    wk::Engine engine;
    // Chain1 to the end: exactly the limit.
    EXPECT_NO_THROW(engine.LoadSceneFromJson(
        "AtLimit", json::parse(R"({"objects": [{"prefab": "Chain1"}]})"), "AtLimit.json"));
    try {
        engine.LoadSceneFromJson("Past", json::parse(R"({"objects": [{"prefab": "Chain0"}]})"),
                                 "Past.json");
        ADD_FAILURE() << "no error";
    } catch (const wk::LoadError& e) {
        // The 17th instance is Chain16, and the reference to it stands in Chain15, so the path
        // ends there.
        EXPECT_NE(e.jsonPath().find("(prefab Chain15)/prefab"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("nest deeper than 16"), std::string::npos);
    }
}

TEST(HostileData, AProgrammersMistakeIsNotPassedOffAsBadData) {
    wk::Engine engine;
    // The loader may wrap errors about data, as it does for "careless", but this one must come
    // through as a std::logic_error. The value 1 has no part in it, since the codec ignores its
    // input.
    EXPECT_THROW(engine.LoadSceneFromJson("Bug", json::parse(R"({"objects": [
                     {"components": [{"type": "Sloppy", "buggy": 1}]}]})"),
                                          "Bug.json"),
                 std::logic_error);
}

TEST(HostileData, EveryFileIsALoadErrorNamingTheFile) {
    testsupport::TempDir dir;
    // Binary mode keeps the byte count exact, which the file at the size limit depends on. The
    // temporary stream closes at the end of the statement.
    const auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(dir / (name + ".json"), std::ios::binary) << text;
    };
    // A double ends near 1.8e308, so the parser refuses 1e400 itself, before any setting is looked
    // at.
    write("HugeNumber", R"({"objects": [{"name": "A", "z": 1e400}]})");
    // The brackets balance, so the text is well-formed JSON and depth is its one fault. A reader
    // that recursed per level without a limit could run out of stack here.
    write("Deep", R"({"objects": [)" + std::string(100000, '[') + std::string(100000, ']') + "]}");
    // Leading spaces are legal in JSON, so the document would be valid and empty. It is refused
    // for its size alone: the limit plus the 15 bytes of the object.
    write("TooLarge", std::string(wk::limits::kJsonFileBytes, ' ') + R"({"objects": []})");
    const struct {
        std::string scene;
        const char* words;
    } cases[] = {
        {"HugeNumber", "number overflow"},  // not even a double
        {"Deep", "/objects/0/0/0"},
        {"TooLarge", "larger than 4 MiB"},
        {"CyclicPrefab", "prefab cycle"},  // a fixture
        {std::string(5000, 'x'), "no scene named"},
    };
    // Added in this test as well, so that it also passes when run by itself.
    wk::PrefabLibrary::AddSearchDir(WAKEUP_TEST_DIR "/fixtures/prefabs");
    for (const auto& c : cases) {
        // Shortened for the case whose name has 5000 characters.
        SCOPED_TRACE(c.scene.substr(0, 20));
        const std::string file = c.scene.size() < 100 ? c.scene + ".json" : "";
        wk::Engine engine;
        // Both folders are needed: CyclicPrefab comes from the fixtures, the three files written
        // above from the scratch folder.
        engine.AddSceneDir(WAKEUP_TEST_DIR "/fixtures/scenes");
        engine.AddSceneDir(dir.Path());
        try {
            engine.LoadScene(c.scene);
            ADD_FAILURE() << "no error";
        } catch (const wk::LoadError& e) {
            EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
        }
        // In the background the same error ends up in the operation.
        wk::Log::Capture quiet;
        // Runs on the engine whose direct load has just failed, so it also shows that the failure
        // did not block later loads. Nothing is thrown here: the caller has to look at op->error
        // once the operation is done.
        auto op = engine.LoadSceneAsync(c.scene);
        // The operation moves on with the frames. The bound of 600 turns a load that never
        // finishes into a failed check instead of a hang.
        for (int i = 0; i < 600 && !op->Done(); ++i) engine.Frame(1.0 / 60);
        ASSERT_TRUE(op->Done());
        EXPECT_NE(op->error.find(c.words), std::string::npos) << op->error;
    }

    // A scene folder whose path is too long for the system holds nothing; the next one is asked.
    wk::Engine engine;
    engine.AddSceneDir(WAKEUP_TEST_DIR "/fixtures/scenes");
    // A single folder name of 5000 characters is past the 255 bytes that Linux file systems
    // commonly allow, so asking about it gives a system error and not a plain "not found". That
    // error must not stop the search.
    engine.AddSceneDir(dir / std::string(5000, 'd'));
    EXPECT_NO_THROW(engine.LoadScene("TwoProbes"));
}

TEST(HostileData, ASceneAtTheObjectLimitUnloadsInOnePass) {
    // Exactly at the limit, which must still load; one object more is refused in the table of
    // documents above.
    const std::size_t n = wk::limits::kObjectsPerLoad;
    json doc = Flat(n);
    // Witnesses sit at the first, middle and last root. If roots left the list one at a time from
    // the front, they would see 20000, 10000 and 1; in one pass all three see 20000. The explicit
    // size_t{0} gives the braced list a single type.
    for (std::size_t i : {std::size_t{0}, n / 2, n - 1})
        doc["objects"][i]["components"] = {{{"type", "UnloadWitness"}}};
    wk::Engine engine;
    wk::Scene& scene = engine.LoadSceneFromJson("Big", doc, "Big.json");
    EXPECT_EQ(scene.roots().size(), n);
    // Cleared right before the unload, so the three entries expected below come from this scene
    // alone.
    UnloadWitness::Seen().clear();
    // The witnesses are read straight after this call with no frame between, so OnDestroy must run
    // inside it. `scene` must not be used from here on; the check below asks by name instead.
    engine.UnloadScene(scene);
    // Every root is torn down before any is taken out: taking them out one at a time would
    // search and shift the list each time, quadratic in the scene's size.
    EXPECT_EQ(UnloadWitness::Seen(), std::vector<std::size_t>(3, n));
    EXPECT_EQ(engine.FindScene("Big"), nullptr);
    engine.Frame(1.0 / 60);
}

TEST(HostileData, BoundEventsFireWhatLoadedAndLogWhatCodeGotWrong) {
    // The journal is shared by all probes in the process, so entries from earlier tests are
    // dropped first.
    probe::Journal().clear();
    wk::Engine engine;
    engine.LoadSceneFromJson("S", Ping({{"target", "A"}, {"op", "Add"}, {"arg", 3}}), "S.json");
    auto* p = engine.Find("A")->GetComponent<probe::Probe>();
    // The argument 3 was checked when the scene loaded, so firing simply adds it to a count of 0.
    p->onPing.Fire();
    EXPECT_EQ(p->count, 3);

    // A target added by code with an argument of the wrong type: logged, and the frame goes on.
    p->onPing.AddTarget({engine.Find("A"), "", "Add", "many"});
    // Added after the faulty target on purpose: its entry in the journal proves that the targets
    // behind a failing one still run.
    p->onPing.AddTarget({engine.Find("A"), "", "Ping", nullptr});
    // Opened after the targets are added, so the single line counted below comes from Fire().
    wk::Log::Capture log;
    EXPECT_NO_THROW(p->onPing.Fire());
    // The entry from the scene adds its 3 again, giving 6; the target with "many" adds nothing.
    EXPECT_EQ(p->count, 6);
    EXPECT_EQ(probe::Journal().back(), ".Ping");
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("Probe.Add"), std::string::npos) << log.Lines()[0];
    EXPECT_NE(log.Lines()[0].find("expected an integer"), std::string::npos) << log.Lines()[0];
}

}  // namespace
