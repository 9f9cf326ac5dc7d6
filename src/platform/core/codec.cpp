/*
 * Reads points, colours and object references from JSON, and holds the UTF-8 test and error
 * wording used by the codec templates. A value of the wrong shape goes to ctx.Fail, which throws,
 * so the code after such a call relies on the test having passed. Numbers go through Codec<float>,
 * with the JSON path extended by index or key. Object references are only queued here and filled
 * in later.
 */
#include "platform/core/codec.h"

#include <cstdio>

#include "platform/core/object.h"

namespace wk {

// Integers and floats are worded differently, so 1.5 read into an integer reports "expected an
// integer, got a number".
std::string DescribeJsonType(const nlohmann::json& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::boolean:
            return "a boolean";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
            return "an integer";
        case nlohmann::json::value_t::number_float:
            return "a number";
        case nlohmann::json::value_t::string:
            return "a string";
        case nlohmann::json::value_t::array:
            return "an array";
        case nlohmann::json::value_t::object:
            return "an object";
        default:
            return "an unusable value";
    }
}

void FailOutOfRange(const nlohmann::json& j, LoadContext& ctx, const std::string& p,
                    const std::string& type) {
    ctx.Fail(p, "the number " + j.dump() + " is out of range (expected " + type + ")");
}

bool IsValidUtf8(std::string_view s) {
    std::size_t i = 0;
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    while (i < s.size()) {
        const unsigned char c = byte(i);
        std::size_t extra;
        // least is the smallest code point that needs this many bytes: C0 80 decodes to 0, below
        // 0x80, and is refused.
        char32_t cp, least;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, cp = c & 0x1F, least = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, cp = c & 0x0F, least = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, cp = c & 0x07, least = 0x10000;
        } else {
            return false;
        }
        // A sequence takes extra + 1 bytes, so one cut off by the end of the text is refused
        // before the loop could read past it.
        if (s.size() - i <= extra) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            if ((byte(i + k) & 0xC0) != 0x80) return false;
            // Each following byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 0x29 =
            // 0xE9.
            cp = (cp << 6) | (byte(i + k) & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are not text.
        if (cp < least || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
        i += extra + 1;
    }
    return true;
}

void Codec<Vec2>::Read(const nlohmann::json& j, Vec2& out, LoadContext& ctx, const std::string& p) {
    if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number()) {
        Codec<float>::Read(j[0], out.x, ctx, p + "/0");
        Codec<float>::Read(j[1], out.y, ctx, p + "/1");
    } else if (j.is_object() && j.size() == 2 && j.contains("x") && j.contains("y") &&
               j["x"].is_number() && j["y"].is_number()) {
        // The object must have exactly these two keys; a third makes the size test fail and is
        // reported, not ignored.
        Codec<float>::Read(j["x"], out.x, ctx, p + "/x");
        Codec<float>::Read(j["y"], out.y, ctx, p + "/y");
    } else {
        ctx.Fail(p, "expected [x, y], got " + DescribeJsonType(j));
    }
}

void Codec<Color>::Read(const nlohmann::json& j, Color& out, LoadContext& ctx,
                        const std::string& p) {
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        // Alpha starts at 1, so an array of three numbers gives an opaque colour.
        float v[4] = {1, 1, 1, 1};
        for (std::size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number()) ctx.Fail(p + "/" + std::to_string(i), "expected a number");
            Codec<float>::Read(j[i], v[i], ctx, p + "/" + std::to_string(i));
        }
        out = {v[0], v[1], v[2], v[3]};
        return;
    }
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        unsigned r = 0, g = 0, b = 0, a = 255;
        int n = 0;
        bool ok = false;
        // %2x accepts a single digit, so n must confirm the full length: "#12345z" yields three
        // numbers but stops at 6.
        if (s.size() == 7 && std::sscanf(s.c_str(), "#%2x%2x%2x%n", &r, &g, &b, &n) == 3 && n == 7)
            ok = true;
        else if (s.size() == 9 &&
                 std::sscanf(s.c_str(), "#%2x%2x%2x%2x%n", &r, &g, &b, &a, &n) == 4 && n == 9)
            ok = true;
        if (ok) {
            // "#FF8000" becomes 1, about 0.502, 0, with alpha 1 from the default of 255.
            out = {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
            return;
        }
    }
    ctx.Fail(p, "expected a colour ([r, g, b, a] or \"#RRGGBB\"), got " + DescribeJsonType(j));
}

void Codec<Handle<GameObject>>::Read(const nlohmann::json& j, Handle<GameObject>& out,
                                     LoadContext& ctx, const std::string& p) {
    if (j.is_null()) {
        out = nullptr;
        return;
    }
    if (!j.is_string()) ctx.Fail(p, "expected an object path, got " + DescribeJsonType(j));
    // The queued function writes through this pointer, so the handle must stay at the same address
    // until references are resolved.
    Handle<GameObject>* target = &out;
    ctx.DeferReference(j.get<std::string>(), p,
                       [target](GameObject* obj) { *target = Handle<GameObject>(obj); });
}

}  // namespace wk
