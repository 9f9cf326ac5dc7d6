// A text table that does not read is a load error naming the file and the JSON path; the scene
// load fails cleanly and the engine carries on. Tables are treated as hostile.
#include "localisation/localisation_test_support.h"
#include "localisation/read_json.h"

namespace {

// Puts malformed, oversized and too deeply nested tables in front of the scene loader and checks
// what the error names, then checks that valid tables load and are kept. Each broken case is one
// row: the file's content, the JSON path expected in the error, and a fragment of its message. The
// path stays empty for faults in parsing, size, depth or the root object. UseTable writes the file
// and forgets the table already read, so it has to run before the scene is loaded.
struct BrokenCase {
    const char* name;
    std::string content;
    std::string jsonPath;
    std::string message;  // a part of it
};

// Puts the arrays in an extra member beside a normal text, so Nested(2) contains "x": [[]]. The
// three objects around them count too, which makes the total depth three more than the argument.
std::string Nested(int depth) {
    return R"({"Localisation": {"a": {"EN": "A", "x": )" + std::string(depth, '[') +
           std::string(depth, ']') + "}}}";
}

class TextTableLoad : public LocalisationTest {};

TEST_F(TextTableLoad, BrokenTablesAreLoadErrorsNamingFileAndPath) {
    std::string huge = R"({"Localisation": {}})";
    // Trailing blanks are legal JSON, so size is the only fault: the 20 bytes of the object plus
    // kMaxBytes spaces exceed the limit.
    huge += std::string(TextResource::kMaxBytes, ' ');
    const BrokenCase cases[] = {
        {"bad syntax", R"({"Localisation": {"a": {"EN": "A"})", "", "bad JSON"},
        {"empty file", "", "", "bad JSON"},
        {"invalid UTF-8", "{\"Localisation\": {\"a\": {\"EN\": \"caf\xC3\x28\"}}}", "",
         "ill-formed UTF-8"},
        {"encoded surrogate", "{\"Localisation\": {\"a\": {\"EN\": \"\xED\xA0\x80\"}}}", "",
         "ill-formed UTF-8"},
        {"overlong encoding", "{\"Localisation\": {\"a\": {\"EN\": \"\xC0\xAF\"}}}", "",
         "ill-formed UTF-8"},
        {"lone escaped surrogate", R"({"Localisation": {"a": {"EN": "\uD800"}}})", "", "surrogate"},
        {"number past a double", R"({"Localisation": {"a": {"EN": "A", "n": 1e999}}})", "",
         "number overflow"},
        {"root is not an object", "[]", "", "must be a JSON object"},
        {"no Localisation", R"({"localisation": {}})", "", "no \"Localisation\" member"},
        {"Localisation is not an object", R"({"Localisation": ["a"]})", "/Localisation",
         "got an array"},
        {"an ID holds a text", R"({"Localisation": {"win_0": "Skipped"}})", "/Localisation/win_0",
         "got a string"},
        {"a text is a number", R"({"Localisation": {"win_0": {"EN": "x", "FR": 0}}})",
         "/Localisation/win_0/FR", "expected a text"},
        {"a text is null", R"({"Localisation": {"a/b~c": {"ZH_CN": null}}})",
         "/Localisation/a~1b~0c/ZH_CN", "expected a text"},
        {"deep nesting", Nested(100000), "", "nested deeper"},
        {"too large", huge, "", "larger than 1 MiB"},
    };
    SetDevice("en_US");
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        UseTable(c.content);
        engine.reset();
        // Built by hand rather than through Load, so that only the scene load is inside the try
        // block and the engine can still be used after the error.
        engine.emplace();
        try {
            engine->LoadSceneFromJson("Main", Scene({}, {"win_0"}), "Main.json",
                                      wk::LoadMode::Single);
            ADD_FAILURE() << "loaded";
        } catch (const wk::LoadError& e) {
            EXPECT_EQ(e.file(), (dir / "localisation.json").string());
            // The path is a JSON Pointer, in which "~" is written ~0 and "/" is written ~1; the ID
            // a/b~c therefore appears as a~1b~0c.
            EXPECT_EQ(e.jsonPath(), c.jsonPath);
            EXPECT_NE(e.message().find(c.message), std::string::npos) << e.message();
            // Raw bytes of the file never reach the terminal or the log.
            for (char ch : std::string(e.what())) EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << e.what();
        }
        // A failed load must leave neither a registered manager nor a partly read table, or a
        // later scene would pick them up.
        EXPECT_FALSE(LocalisationManager::instance);
        EXPECT_TRUE(LocalisationManager::itemData.is_null());
        engine->Frame();  // the engine goes on
    }
}

TEST_F(TextTableLoad, DepthWithinTheCapAndUnknownMembersLoad) {
    // With the three enclosing objects this gives kMaxDepth - 1 nested containers, just inside the
    // cap.
    UseTable(Nested(TextResource::kMaxDepth - 4));
    SetDevice("en_US");
    Load({}, {"a"});
    EXPECT_EQ(Label("a").text, "A");
}

TEST_F(TextTableLoad, TheTableIsReadOncePerThread) {
    SetDevice("en_US");
    UseTable(R"({"Localisation": {"a": {"EN": "first"}}})");
    Load({}, {"a"});
    // Written directly because UseTable would also call Forget, and the second load would then
    // read the new file.
    std::ofstream(dir / "localisation.json") << R"({"Localisation": {"a": {"EN": "second"}}})";
    Load({}, {"a"});  // a second manager, e.g. the main scene loaded again
    EXPECT_EQ(Label("a").text, "first");
    EXPECT_NE(LocalisationManager::file.find("first"), std::string::npos);
}

class LevelValues : public LocalisationTest {};

TEST_F(LevelValues, ValuesAsTextByLevelAndName) {
    engine.emplace();
    nlohmann::json scene = {
        {"objects", {{{"name", "Levels"}, {"components", {{{"type", "ReadJson"}}}}}}}};
    engine->LoadSceneFromJson("Main", scene, "Main.json", wk::LoadMode::Single);
    ReadJson* levels = engine->Find("Levels")->GetComponent<ReadJson>();
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(levels->GetValue(1, "title"), nlohmann::json("level_1_1"));
    EXPECT_EQ(levels->GetValue(12, "scene"), nlohmann::json("Level_1_12"));
    // An unknown name and an unknown level both give the same fallback value instead of throwing.
    EXPECT_EQ(levels->GetValue(1, "no such value"), nlohmann::json(""));
    EXPECT_EQ(levels->GetValue(999, "title"), nlohmann::json(""));
    EXPECT_FALSE(levels->file.empty());

    // Level 1 is well-formed and level 2 is a number, so the error has to point at the second
    // entry, not at the table as a whole.
    std::ofstream(dir / "levels.json") << R"({"Levels": {"1": {"title": "x"}, "2": 7}})";
    TextResource::AddSearchDir(dir.Path());
    try {
        // Loading the scene again reads the level values afresh, so the file just added is noticed
        // without a call to Forget.
        engine->LoadSceneFromJson("Main", scene, "Main.json", wk::LoadMode::Single);
        ADD_FAILURE() << "loaded";
    } catch (const wk::LoadError& e) {
        EXPECT_EQ(e.file(), (dir / "levels.json").string());
        EXPECT_EQ(e.jsonPath(), "/Levels/2");
    }
}

}  // namespace
