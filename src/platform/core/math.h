/*
 * Provides a 2D vector, a colour and linear interpolation as plain values, with no shared state.
 */
#pragma once
// Small value types shared by every module.
#include <cmath>

namespace wk {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float ax, float ay) : x(ax), y(ay) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    // Compares the floats exactly, with no tolerance, so results of different calculations may
    // differ by rounding.
    constexpr bool operator==(const Vec2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
    float Dot(Vec2 o) const { return x * o.x + y * o.y; }
    Vec2 Normalized() const {
        float l = Length();
        // A vector too short to have a usable direction gives {0, 0} instead of a division by
        // zero.
        return l > 1e-12f ? Vec2{x / l, y / l} : Vec2{};
    }
    // Rotated counter-clockwise by the given degrees.
    Vec2 Rotated(float degrees) const {
        // Converts to radians first; {1, 0} turned by 90 degrees becomes {0, 1}, up to rounding.
        float r = degrees * 3.14159265358979f / 180.f, c = std::cos(r), s = std::sin(r);
        return {x * c - y * s, x * s + y * c};
    }
};

// A default colour is opaque white.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
};

// t is not clamped: Lerp(0, 10, 1.5) gives 15, past the end.
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
// Alpha is interpolated like the other channels.
inline Color Lerp(Color a, Color b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

}  // namespace wk
