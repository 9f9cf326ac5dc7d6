#pragma once
// Forgiving reads of JSON documents that come from outside (remote config, feeds, level values):
// a missing member, a wrong type or an index out of range gives an empty value, never a throw,
// so lookups chain freely: Text(Member(Element(Member(doc, "items"), 0), "name")).
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace wk::json {

// The member `key` of an object; null when v is not an object or lacks it.
const nlohmann::json& Member(const nlohmann::json& v, std::string_view key);
// Element i of an array; null when v is not an array or i is out of range.
const nlohmann::json& Element(const nlohmann::json& v, std::size_t i);
// Elements of an array or members of an object; 0 for anything else.
std::size_t Count(const nlohmann::json& v);

// The value as text: a string as it is, a number in decimal (integral floats without a
// fraction, so 1 and 1.0 both give "1"), "true"/"false", "" for null, and compact JSON for
// arrays and objects.
std::string Text(const nlohmann::json& v);

struct ParseResult {
    nlohmann::json value;  // discarded when !ok
    bool ok = false;
    std::string error;  // the parser's message when !ok
};
// Arrays and objects nested deeper than this are refused by Parse: the text form of such a
// value (Text, dump) is written recursively, and a download of a megabyte of '[' would
// overflow the stack.
inline constexpr int kMaxDepth = 64;
// Parses text that may be invalid or empty.
ParseResult Parse(std::string_view text);

}  // namespace wk::json
