#include "platform/core/codec.h"

#include <cstdio>

#include "platform/core/object.h"

namespace wk {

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

void Codec<Vec2>::Read(const nlohmann::json& j, Vec2& out, LoadContext& ctx, const std::string& p) {
    if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number()) {
        out = {j[0].get<float>(), j[1].get<float>()};
    } else if (j.is_object() && j.size() == 2 && j.contains("x") && j.contains("y") &&
               j["x"].is_number() && j["y"].is_number()) {
        out = {j["x"].get<float>(), j["y"].get<float>()};
    } else {
        ctx.Fail(p, "expected [x, y], got " + DescribeJsonType(j));
    }
}

void Codec<Color>::Read(const nlohmann::json& j, Color& out, LoadContext& ctx,
                        const std::string& p) {
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        float v[4] = {1, 1, 1, 1};
        for (std::size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number()) ctx.Fail(p + "/" + std::to_string(i), "expected a number");
            v[i] = j[i].get<float>();
        }
        out = {v[0], v[1], v[2], v[3]};
        return;
    }
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        unsigned r = 0, g = 0, b = 0, a = 255;
        int n = 0;
        bool ok = false;
        if (s.size() == 7 && std::sscanf(s.c_str(), "#%2x%2x%2x%n", &r, &g, &b, &n) == 3 && n == 7)
            ok = true;
        else if (s.size() == 9 &&
                 std::sscanf(s.c_str(), "#%2x%2x%2x%2x%n", &r, &g, &b, &a, &n) == 4 && n == 9)
            ok = true;
        if (ok) {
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
    Handle<GameObject>* target = &out;
    ctx.DeferReference(j.get<std::string>(), p,
                       [target](GameObject* obj) { *target = Handle<GameObject>(obj); });
}

}  // namespace wk
