/*
 * Parses JSON text and reads values from it without the caller checking types first. Parse
 * measures the nesting before the parser sees the text, and turns parser exceptions into an error
 * string. Member and Element answer a wrong type or a missing entry with one shared null value, so
 * lookups can be chained and Text of the result is simply empty.
 */
#include "platform/net/json_read.h"

#include <cmath>

namespace wk::json {
namespace {
const nlohmann::json kNull;

// Whether arrays and objects nest deeper than kMaxDepth anywhere in the text. Exact for valid
// JSON; for anything else it only decides which error is reported.
bool NestsTooDeep(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so \" does not end the string; brackets inside strings
            // are not counted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}
}  // namespace

// The result refers into v or to the shared null, so it must not outlive v.
const nlohmann::json& Member(const nlohmann::json& v, std::string_view key) {
    if (!v.is_object()) return kNull;
    auto it = v.find(key);
    return it == v.end() ? kNull : *it;
}

const nlohmann::json& Element(const nlohmann::json& v, std::size_t i) {
    if (!v.is_array() || i >= v.size()) return kNull;
    return v[i];
}

std::size_t Count(const nlohmann::json& v) {
    return (v.is_array() || v.is_object()) ? v.size() : 0;
}

std::string Text(const nlohmann::json& v) {
    switch (v.type()) {
        case nlohmann::json::value_t::string:
            return v.get_ref<const std::string&>();
        case nlohmann::json::value_t::boolean:
            return v.get<bool>() ? "true" : "false";
        case nlohmann::json::value_t::number_integer:
            return std::to_string(v.get<std::int64_t>());
        case nlohmann::json::value_t::number_unsigned:
            return std::to_string(v.get<std::uint64_t>());
        case nlohmann::json::value_t::number_float: {
            // Senders write 1 or 1.0 for the same setting; both should read "1".
            const double d = v.get<double>();
            // 2.0 gives "2", while 2.5 goes to dump() and stays "2.5". The bound keeps the cast
            // within the range of int64.
            if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
                return std::to_string(static_cast<std::int64_t>(d));
            return v.dump();
        }
        case nlohmann::json::value_t::array:
        case nlohmann::json::value_t::object:
            return v.dump();
        // Null and discarded values end up here and read as empty text.
        default:
            return {};
    }
}

ParseResult Parse(std::string_view text) {
    ParseResult r;
    if (NestsTooDeep(text)) {
        r.value = nlohmann::json(nlohmann::json::value_t::discarded);
        r.error = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
        return r;
    }
    try {
        r.value = nlohmann::json::parse(text);
        r.ok = true;
    } catch (const nlohmann::json::exception& e) {
        r.value = nlohmann::json(nlohmann::json::value_t::discarded);
        r.error = e.what();
    }
    return r;
}

}  // namespace wk::json
