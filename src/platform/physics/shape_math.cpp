#include "platform/physics/shape_math.h"

#include <cmath>

namespace wk::shape {
namespace {
constexpr float kCollinear = 1e-7f;

bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    return Cross(b - a, p - a) >= 0 && Cross(c - b, p - b) >= 0 && Cross(a - c, p - c) >= 0;
}
}  // namespace

float Cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

float SignedArea(const std::vector<Vec2>& points) {
    double twice = 0;
    for (std::size_t i = 0, n = points.size(); i < n; ++i)
        twice += Cross(points[i], points[(i + 1) % n]);
    return static_cast<float>(twice / 2);
}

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
        if (!dropped) return {};
    }
    if (ring.size() == 3 && Cross(ring[1] - ring[0], ring[2] - ring[1]) > kCollinear)
        out.push_back({ring[0], ring[1], ring[2]});
    return out;
}

}  // namespace wk::shape
