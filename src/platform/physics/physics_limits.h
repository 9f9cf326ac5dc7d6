#pragma once
// What the physics world accepts. Box2D works in float and asserts (aborts) on values it cannot
// carry, and far from the origin it loses the game's scale long before that, so every number
// from data is held to these bounds when it loads, and every value handed to Box2D at run time is
// checked against them once more. All are far beyond the shipped levels (objects 0.3–3 m,
// levels about 20 m wide, masses up to 18 kg).
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/bounds.h"
#include "platform/core/math.h"

namespace wk {
class GameObject;
class LoadContext;
}  // namespace wk

namespace wk::limits {

inline constexpr float kMaxCoordinate = 10'000;  // m: positions, offsets, shape points
inline constexpr float kMaxSize = 1'000;         // m: box sides and radii, scale included
inline constexpr float kMaxAngle = 1'000'000;    // degrees
inline constexpr float kMaxMass = 1'000'000;     // kg
inline constexpr float kMaxDensity = 100'000;    // kg/m²
inline constexpr float kMaxFriction = 100;
inline constexpr float kMaxBounciness = 10;
inline constexpr float kMaxDamping = 1'000;
inline constexpr float kMaxGravityScale = 1'000;
inline constexpr float kMaxRollingResistance = 1'000;
inline constexpr int kMaxPolygonPoints = 256;  // cutting an outline into triangles is cubic
inline constexpr int kMaxChainPoints = 4'096;

inline bool InWorld(Vec2 p) {
    return std::fabs(p.x) <= kMaxCoordinate && std::fabs(p.y) <= kMaxCoordinate;
}
inline bool SaneAngle(float degrees) {
    return std::fabs(degrees) <= kMaxAngle;
}

// Settings changed by code are held to the same bounds as data (NaN counts as 0): Box2D asserts
// on negative damping, and NaN spreads through its solver to an assertion.
inline float Clamp(float v, float lo, float hi) {
    return std::clamp(std::isnan(v) ? 0.f : v, lo, hi);
}

// Fail unless both coordinates are within ±bound.
void CheckPoint(const LoadContext& ctx, const std::string& path, Vec2 p,
                float bound = kMaxCoordinate);
// The JSON path of the object holding the component at `componentPath`.
std::string ObjectPathOf(const std::string& componentPath);
// Fail unless the object lies in the world: its own position and rotation are named when they are
// the cause, else the component (a parent put it there).
void CheckPlacement(const LoadContext& ctx, const std::string& componentPath,
                    const GameObject& obj);
// For messages: "(10500, 0)".
std::string Describe(Vec2 p);

}  // namespace wk::limits
