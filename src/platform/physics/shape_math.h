#pragma once
// Plane geometry for building collider shapes: orientation, convexity, welding, triangulation.
#include <array>
#include <vector>

#include "platform/core/math.h"

namespace wk::shape {

using Triangle = std::array<Vec2, 3>;

float Cross(Vec2 a, Vec2 b);
// Positive when the points run counter-clockwise.
float SignedArea(const std::vector<Vec2>& points);
// For points running counter-clockwise; collinear runs count as convex.
bool IsConvex(const std::vector<Vec2>& ccw);
// Drops each point closer than `minDistance` to the last one kept (and, when closed, the last
// points closer than that to the first).
std::vector<Vec2> Weld(const std::vector<Vec2>& points, float minDistance, bool closed);
// Ear clipping of a simple polygon given counter-clockwise. Empty when the outline crosses itself.
std::vector<Triangle> Triangulate(const std::vector<Vec2>& ccw);

}  // namespace wk::shape
