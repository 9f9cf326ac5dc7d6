// Measures written into a level file change its meta member and nothing else.
#include "level/runner/level_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// One object is itself named "meta", so code that finds the word by text search instead of by
// top-level key could edit the wrong place.
const char* kLevel = R"({
  "meta": {"title": "A", "solution": "1:Ice"},
  "objects": [
    {"prefab": "Ground", "position": [0, -5]},
    {"prefab": "Ice", "name": "meta", "position": [0, 1]}
  ]
})";

TEST(LevelFile, MeasuresGoInTheMetaAndTheRestKeepsItsLayout) {
    const nlohmann::ordered_json measures = {{"grid", 1}, {"wins", {1, 2}}};
    // The expected texts are compared byte for byte, spacing included. When meta already has other
    // members, the measures go last on a new line, indented to the column just after meta's
    // opening brace: 11 in the first case, 25 in the second.
    struct Case {
        const char* name;
        std::string in, out;
    } cases[] = {
        {"meta without measures", kLevel, R"({
  "meta": {"title": "A", "solution": "1:Ice",
           "measures": {"grid": 1, "wins": [1, 2]}},
  "objects": [
    {"prefab": "Ground", "position": [0, -5]},
    {"prefab": "Ice", "name": "meta", "position": [0, 1]}
  ]
})"},
        {"old measures replaced",
         R"({"objects": [], "meta": {"measures": {"grid": 0.5}, "title": "B"}})",
         "{\"objects\": [], \"meta\": {\"title\": \"B\",\n" + std::string(25, ' ') +
             "\"measures\": {\"grid\": 1, \"wins\": [1, 2]}}}"},
        {"no meta", "{\n  \"objects\": []\n}\n",
         "{\n  \"meta\": {\"measures\": {\"grid\": 1, \"wins\": [1, 2]}},\n  \"objects\": []\n}\n"},
        {"empty level", "{}", "{\n  \"meta\": {\"measures\": {\"grid\": 1, \"wins\": [1, 2]}}\n}"},
    };
    for (const auto& c : cases) {
        // Declared inside the loop so that a message from one case cannot leak into the next.
        std::string error;
        EXPECT_EQ(WithMeasures(c.in, measures, error), c.out) << c.name;
        EXPECT_EQ(error, "") << c.name;
    }
}

TEST(LevelFile, RefusesWhatIsNotALevel) {
    // In order: no text, a root that is not an object, a meta that is not an object, and a root
    // brace left unclosed.
    for (const char* text : {"", "[1, 2]", "{\"meta\": 3}", "{\"meta\": {}"}) {
        std::string error;
        // An empty result signals refusal, and the error text carries the reason.
        EXPECT_EQ(WithMeasures(text, {{"grid", 1}}, error), "") << text;
        EXPECT_NE(error, "") << text;
    }
}

TEST(LevelFile, StoreReplacesTheFileOrLeavesItAlone) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time out of each other's directory.
    const fs::path dir =
        fs::temp_directory_path() / ("level_file_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "Level_9_9.json";
    // The unnamed stream closes at the end of the statement, so the text is on disk before
    // StoreMeasures reads it.
    std::ofstream(file) << kLevel;
    std::string error;
    ASSERT_TRUE(StoreMeasures(file, {{"grid", 1}}, error)) << error;
    std::stringstream text;
    text << std::ifstream(file).rdbuf();
    EXPECT_NE(text.str().find("\"measures\": {\"grid\": 1}"), std::string::npos) << text.str();
    EXPECT_FALSE(fs::exists(dir / "Level_9_9.json.tmp"));

    std::ofstream(file) << "{\"meta\": ";  // broken: left as it is
    EXPECT_FALSE(StoreMeasures(file, {{"grid", 1}}, error));
    EXPECT_NE(error.find("Level_9_9.json"), std::string::npos) << error;
    std::stringstream broken;
    broken << std::ifstream(file).rdbuf();
    EXPECT_EQ(broken.str(), "{\"meta\": ");

    // A failed store must not create the file either.
    EXPECT_FALSE(StoreMeasures(dir / "missing.json", {{"grid", 1}}, error));
    EXPECT_FALSE(fs::exists(dir / "missing.json"));
    fs::remove_all(dir);
}

}  // namespace
