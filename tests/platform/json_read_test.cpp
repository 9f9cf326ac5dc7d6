/*
 * Checks the JSON helpers in three stages: parsing text, walking to a value with Member and
 * Element, and reading it with Text or Count. Lookups that find nothing yield null, which the
 * other helpers accept, so a chain of calls needs no check between its steps. The parse tests
 * cover broken text and the nesting limit.
 */
#include "platform/net/json_read.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;
namespace wj = wk::json;

// Whole numbers lose their fraction, so 1.0 reads as "1" and 1e3 as "1000", while 1e300 keeps its
// exponent. 18446744073709551615 is 2^64 - 1, which would lose digits if it passed through a
// double.
TEST(JsonRead, TextFormOfEveryKind) {
    const struct {
        const char* doc;
        const char* text;
    } cases[] = {
        {R"("1")", "1"},     {"1", "1"},
        {"1.0", "1"},        {"-7", "-7"},
        {"1.5", "1.5"},      {"0.1", "0.1"},
        {"1e3", "1000"},     {"18446744073709551615", "18446744073709551615"},
        {"1e300", "1e+300"}, {"true", "true"},
        {"false", "false"},  {"null", ""},
        {R"("")", ""},       {R"("é ü")", "é ü"},
        {"[1,2]", "[1,2]"},  {R"({"a":1})", R"({"a":1})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.doc);
        EXPECT_EQ(wj::Text(json::parse(c.doc)), c.text);
    }
}

TEST(JsonRead, LookupsAreSafeOnAbsentAndMismatchedInput) {
    const json doc = json::parse(R"({"items":[{"name":"clock"},{"name":2}],"n":3,"s":"abc"})");
    // Follows items to element 1, which is {"name":2}, and reads the number 2 as the text "2".
    EXPECT_EQ(wj::Text(wj::Member(wj::Element(wj::Member(doc, "items"), 1), "name")), "2");
    EXPECT_EQ(wj::Count(wj::Member(doc, "items")), 2u);
    EXPECT_EQ(wj::Count(doc), 3u);

    const json& items = wj::Member(doc, "items");
    EXPECT_TRUE(wj::Member(doc, "missing").is_null());
    EXPECT_TRUE(wj::Member(items, "name").is_null());             // an array has no members
    EXPECT_TRUE(wj::Element(items, 2).is_null());                 // past the end
    EXPECT_TRUE(wj::Element(doc, 0).is_null());                   // an object has no elements
    EXPECT_TRUE(wj::Element(wj::Member(doc, "s"), 0).is_null());  // nor does a string
    EXPECT_TRUE(wj::Member(wj::Member(wj::Member(doc, "a"), "b"), "c").is_null());
    EXPECT_EQ(wj::Count(wj::Member(doc, "n")), 0u);
    EXPECT_EQ(wj::Count(wj::Member(doc, "s")), 0u);
    EXPECT_EQ(wj::Count(wj::Member(doc, "missing")), 0u);
    EXPECT_EQ(wj::Text(wj::Member(doc, "missing")), "");
}

TEST(JsonRead, ParseReportsInvalidText) {
    for (const char* bad : {"", "{", "{\"a\":}", "[1,2", "nul", "{} trailing", "\xff"}) {
        SCOPED_TRACE(bad);
        const wj::ParseResult r = wj::Parse(bad);
        EXPECT_FALSE(r.ok);
        // A failed parse leaves a discarded value, which is distinct from null, yet lookups on it
        // still give null and a count of 0.
        EXPECT_TRUE(r.value.is_discarded());
        EXPECT_FALSE(r.error.empty());
        EXPECT_TRUE(wj::Member(r.value, "a").is_null());
        EXPECT_EQ(wj::Count(r.value), 0u);
    }
    const wj::ParseResult good = wj::Parse(R"( {"a": [1, "x"]} )");
    ASSERT_TRUE(good.ok) << good.error;
    EXPECT_EQ(wj::Text(wj::Element(wj::Member(good.value, "a"), 1)), "x");
}

TEST(JsonRead, ParseRefusesDocumentsNestedTooDeepToWriteOut) {
    // nested(3) gives "[[[]]]".
    const auto nested = [](int depth) {
        return std::string(static_cast<std::size_t>(depth), '[') +
               std::string(static_cast<std::size_t>(depth), ']');
    };
    const wj::ParseResult deepest = wj::Parse(nested(wj::kMaxDepth));
    ASSERT_TRUE(deepest.ok) << deepest.error;
    EXPECT_EQ(wj::Text(deepest.value), nested(wj::kMaxDepth));
    // Brackets inside texts are not nesting, escaped quotes included.
    EXPECT_TRUE(wj::Parse("{\"a\": \"\\\"" + nested(100) + "\"}").ok);
    // Found by fuzzing: a feed of 400000 '[' in a value the log writes out overflowed the stack.
    for (int depth : {wj::kMaxDepth + 1, 400000}) {
        SCOPED_TRACE(depth);
        // The surrounding object adds a level of its own, so the first case is two levels over the
        // limit of 64.
        const wj::ParseResult r = wj::Parse("{\"enable\": " + nested(depth) + "}");
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.value.is_discarded());
        EXPECT_EQ(r.error, "nested deeper than 64 levels");
    }
}

}  // namespace
