#pragma once
// Conversions between our value types and Box2D's. World units are metres; our angles are degrees.
#include <box2d/box2d.h>

#include "platform/core/math.h"

namespace wk {

inline b2Vec2 ToB2(Vec2 v) {
    return {v.x, v.y};
}
inline Vec2 FromB2(b2Vec2 v) {
    return {v.x, v.y};
}
inline constexpr float kDegToRad = 3.14159265358979f / 180.f;
inline constexpr float kRadToDeg = 180.f / 3.14159265358979f;

}  // namespace wk
