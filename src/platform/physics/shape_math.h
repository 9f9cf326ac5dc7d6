#pragma once
// Plane geometry for building collider shapes: orientation, convexity, welding, triangulation, and
// the checks that keep Box2D from merging, dropping or asserting on what it is given.
#include <box2d/b2_common.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace wk::shape {

// Box2D merges polygon points closer than half its linear slop, and asserts on chain segments no
// longer than the slop; we merge at the slop and twice the slop. Smaller pieces have no room
// inside for Box2D's mass and normals.
inline constexpr float kWeldPolygon = b2_linearSlop;
inline constexpr float kWeldChain = 2 * b2_linearSlop;
inline constexpr float kMinArea = 1e-5f;

using Triangle = std::array<Vec2, 3>;

float Cross(Vec2 a, Vec2 b);
// Positive when the points run counter-clockwise.
float SignedArea(const std::vector<Vec2>& points);
// For points running counter-clockwise; collinear runs count as convex.
bool IsConvex(const std::vector<Vec2>& ccw);
// Drops each point closer than `minDistance` to the last one kept (and, when closed, the last
// points closer than that to the first).
std::vector<Vec2> Weld(const std::vector<Vec2>& points, float minDistance, bool closed);
// The first i whose next point (the first one after the last, when closed) is closer than
// `minDistance`.
std::optional<std::size_t> FirstTooClose(const std::vector<Vec2>& points, float minDistance,
                                         bool closed);
// Ear clipping of a simple polygon given counter-clockwise. Empty when the outline crosses itself.
std::vector<Triangle> Triangulate(const std::vector<Vec2>& ccw);
// No two edges of the closed outline cross or touch, other than neighbours at their shared
// corner, and no corner turns straight back.
bool IsSimple(const std::vector<Vec2>& outline);
// Whether Box2D keeps a convex piece as given: after its own merging of near points at least
// three corners remain around some room. (Otherwise it quietly makes up a 2 × 2 box.)
bool Box2DTakes(const std::vector<Vec2>& convex);

// A closed outline (either orientation) cut into convex pieces Box2D takes as they are, each of at
// most its corner count; or, when there are none, why.
struct Pieces {
    std::vector<std::vector<Vec2>> convex;
    std::string problem;
};
Pieces ConvexPieces(const std::vector<Vec2>& outline);

// The points of a chain with every segment long enough for Box2D, or why there are none.
struct Chain {
    std::vector<Vec2> points;
    std::string problem;
};
Chain ChainPoints(const std::vector<Vec2>& points, bool loop);

}  // namespace wk::shape
