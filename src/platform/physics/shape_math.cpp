/*
 * Turns outlines and point lists into shapes that Box2D accepts, or into a text saying why not.
 * ConvexPieces welds close points, makes the outline counter-clockwise and refuses crossings; it
 * then keeps a small convex outline whole and cuts others into triangles. The order matters, since
 * the convexity test and the ear cutting rely on a welded, simple, counter-clockwise ring.
 * ChainPoints needs just the limit, the weld and a minimum count.
 */
#include "platform/physics/shape_math.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/physics_limits.h"

namespace wk::shape {
namespace {
// Compared with cross products, so it bounds twice the area of a corner's triangle, not an angle.
constexpr float kCollinear = 1e-7f;

// Needs a counter-clockwise triangle. Points on an edge count as inside, so an ear with another
// corner on its border is not cut.
bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    return Cross(b - a, p - a) >= 0 && Cross(c - b, p - b) >= 0 && Cross(a - c, p - c) >= 0;
}

// In double: the products of float coordinates are exact, so touching counts as touching.
int Orientation(Vec2 a, Vec2 b, Vec2 c) {
    double v =
        (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
    // 1 when c lies left of the line from a to b, -1 when right of it, 0 when on it.
    return (v > 0) - (v < 0);
}

// A bounding box test, which says "on the segment" only for a point already known to be collinear.
bool Within(Vec2 a, Vec2 b, Vec2 p) {
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

bool SegmentsMeet(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    int o1 = Orientation(a, b, c), o2 = Orientation(a, b, d);
    int o3 = Orientation(c, d, a), o4 = Orientation(c, d, b);
    // Each segment has its ends on different sides of the other's line, so they cross or touch.
    // Segments on one line give four zeros and are settled by the Within tests below.
    if (o1 != o2 && o3 != o4) return true;
    return (o1 == 0 && Within(a, b, c)) || (o2 == 0 && Within(a, b, d)) ||
           (o3 == 0 && Within(c, d, a)) || (o4 == 0 && Within(c, d, b));
}
}  // namespace

float Cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

float SignedArea(const std::vector<Vec2>& points) {
    // About the first point and in double: a small shape far from the origin keeps its area.
    if (points.empty()) return 0;
    const double ox = points[0].x, oy = points[0].y;
    double twice = 0;
    // Sums a fan of triangles around the first point. The unit square taken counter-clockwise
    // gives 1 + 1, halved to 1; clockwise order gives -1.
    for (std::size_t i = 1, n = points.size(); i + 1 < n; ++i) {
        double ax = points[i].x - ox, ay = points[i].y - oy;
        double bx = points[i + 1].x - ox, by = points[i + 1].y - oy;
        twice += ax * by - ay * bx;
    }
    return static_cast<float>(twice / 2);
}

// Looks at turns alone, so a star that winds round twice passes as well; ConvexPieces rules such
// outlines out with IsSimple first.
bool IsConvex(const std::vector<Vec2>& ccw) {
    const std::size_t n = ccw.size();
    for (std::size_t i = 0; i < n; ++i) {
        Vec2 a = ccw[i], b = ccw[(i + 1) % n], c = ccw[(i + 2) % n];
        if (Cross(b - a, c - b) < -kCollinear) return false;
    }
    return true;
}

std::vector<Vec2> Weld(const std::vector<Vec2>& points, float minDistance, bool closed) {
    std::vector<Vec2> out;
    for (Vec2 p : points)
        if (out.empty() || (p - out.back()).Length() >= minDistance) out.push_back(p);
    if (closed)
        while (out.size() > 1 && (out.back() - out.front()).Length() < minDistance) out.pop_back();
    return out;
}

std::optional<std::size_t> FirstTooClose(const std::vector<Vec2>& points, float minDistance,
                                         bool closed) {
    const std::size_t n = points.size();
    const std::size_t last = closed ? n : n - 1;
    // The n > 1 test also covers an empty list, for which n - 1 wraps round to a huge number.
    for (std::size_t i = 0; n > 1 && i < last; ++i)
        if (!((points[(i + 1) % n] - points[i]).Length() >= minDistance)) return i;
    return std::nullopt;
}

// Cuts ears: a convex corner whose triangle holds no other corner becomes a piece, and its tip
// leaves the ring. A simple outline of n corners gives at most n - 2 triangles, fewer when flat
// corners are dropped.
std::vector<Triangle> Triangulate(const std::vector<Vec2>& ccw) {
    std::vector<Triangle> out;
    std::vector<Vec2> ring = ccw;
    while (ring.size() > 3) {
        const std::size_t n = ring.size();
        bool cut = false;
        for (std::size_t i = 0; i < n && !cut; ++i) {
            Vec2 a = ring[(i + n - 1) % n], b = ring[i], c = ring[(i + 1) % n];
            if (Cross(b - a, c - b) <= kCollinear) continue;  // reflex or flat: not an ear
            bool blocked = false;
            for (std::size_t j = 0; j < n && !blocked; ++j) {
                if (j == i || j == (i + 1) % n || j == (i + n - 1) % n) continue;
                blocked = InTriangle(ring[j], a, b, c);
            }
            if (blocked) continue;
            out.push_back({a, b, c});
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
            cut = true;
        }
        if (cut) continue;
        // No ear: drop a flat corner if there is one, else the outline is not simple.
        bool dropped = false;
        for (std::size_t i = 0; i < n && !dropped; ++i) {
            Vec2 a = ring[(i + n - 1) % n], b = ring[i], c = ring[(i + 1) % n];
            if (std::fabs(Cross(b - a, c - b)) <= kCollinear) {
                ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
                dropped = true;
            }
        }
        // Triangles found so far are thrown away too, so the caller gets no partial shape.
        if (!dropped) return {};
    }
    if (ring.size() == 3 && Cross(ring[1] - ring[0], ring[2] - ring[1]) > kCollinear)
        out.push_back({ring[0], ring[1], ring[2]});
    return out;
}

// Expects welded points: a repeated point makes the edges on either side of it meet, and the
// outline is refused.
bool IsSimple(const std::vector<Vec2>& outline) {
    const std::size_t n = outline.size();
    if (n < 3) return false;
    auto at = [&](std::size_t i) { return outline[i % n]; };
    for (std::size_t i = 0; i < n; ++i) {
        // A corner that turns straight back lays the next edge over this one.
        Vec2 d1 = at(i + 1) - at(i), d2 = at(i + 2) - at(i + 1);
        if (Orientation(at(i), at(i + 1), at(i + 2)) == 0 &&
            double(d1.x) * d2.x + double(d1.y) * d2.y < 0)
            return false;
        // Starts two edges on, because neighbouring edges share a corner and would count as
        // meeting.
        for (std::size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;  // neighbours across the closing corner
            if (SegmentsMeet(at(i), at(i + 1), at(j), at(j + 1))) return false;
        }
    }
    return true;
}

bool Box2DTakes(const std::vector<Vec2>& convex) {
    // As b2PolygonShape::Set merges: against every point kept so far, in float.
    constexpr float kMerge = 0.5f * b2_linearSlop;
    std::vector<Vec2> kept;
    for (Vec2 p : convex) {
        bool unique = true;
        for (Vec2 k : kept) {
            Vec2 d = p - k;
            unique = unique && d.x * d.x + d.y * d.y >= kMerge * kMerge;
        }
        if (unique) kept.push_back(p);
    }
    // Merging can leave fewer than three corners or next to no area, so the test is made on the
    // points that survive it.
    return kept.size() >= 3 && std::fabs(SignedArea(kept)) >= kMinArea;
}

Pieces ConvexPieces(const std::vector<Vec2>& outline) {
    Pieces out;
    if (outline.size() > static_cast<std::size_t>(limits::kMaxPolygonPoints)) {
        out.problem = "has more than " + std::to_string(limits::kMaxPolygonPoints) + " points";
        return out;
    }
    std::vector<Vec2> pts = Weld(outline, kWeldPolygon, true);
    float area = pts.size() >= 3 ? SignedArea(pts) : 0.f;
    // Negated so that a NaN area is refused as well.
    if (!(std::fabs(area) >= kMinArea)) {
        out.problem = "has no area";
        return out;
    }
    if (area < 0) std::reverse(pts.begin(), pts.end());
    if (!IsSimple(pts)) {
        out.problem = "outline crosses itself";
        return out;
    }
    // A convex outline with too many corners for one Box2D polygon is cut up too: 12 corners
    // become up to 10 triangles.
    if (pts.size() <= static_cast<std::size_t>(b2_maxPolygonVertices) && IsConvex(pts) &&
        Box2DTakes(pts)) {
        out.convex.push_back(std::move(pts));
        return out;
    }
    for (const Triangle& t : Triangulate(pts)) {
        std::vector<Vec2> tri(t.begin(), t.end());
        // Slivers are left out without a message; only when no piece remains does the outline
        // count as having no area.
        if (SignedArea(tri) >= kMinArea && Box2DTakes(tri)) out.convex.push_back(std::move(tri));
    }
    if (out.convex.empty()) out.problem = "has no area";
    return out;
}

Chain ChainPoints(const std::vector<Vec2>& points, bool loop) {
    Chain out;
    // The limit applies to the points as given, before welding.
    if (points.size() > static_cast<std::size_t>(limits::kMaxChainPoints)) {
        out.problem = "has more than " + std::to_string(limits::kMaxChainPoints) + " points";
        return out;
    }
    out.points = Weld(points, kWeldChain, loop);
    // Counted after welding: a loop of three points whose last lies on the first is down to two
    // and is refused.
    if (out.points.size() < (loop ? 3u : 2u)) {
        out.points.clear();
        out.problem = "needs more points";
    }
    return out;
}

}  // namespace wk::shape
