/*
 * Turns the settings of four collider types into the ShapeSpec their base class builds fixtures
 * from, and checks those settings as a scene loads. The setters store the value unchecked and call
 * ShapeChanged, so at run time a spec can hold values that the load checks would refuse. Every
 * Shape bakes the collider's offset into its coordinates, so code reading the spec must not add it
 * again. The spec's setting name matches the key registered in Describe, which lets a load error
 * point at the right entry.
 */
#include "platform/physics/colliders.h"

#include "platform/physics/physics_limits.h"
#include "platform/physics/shape_math.h"

namespace wk {
namespace {
void CheckPoints(const LoadContext& ctx, const std::string& path, const std::vector<Vec2>& points,
                 std::size_t least, int most) {
    if (points.size() < least)
        ctx.Fail(path, "needs at least " + std::to_string(least) + " points, got " +
                           std::to_string(points.size()));
    if (points.size() > static_cast<std::size_t>(most))
        ctx.Fail(path, "has more than " + std::to_string(most) + " points");
    // The index becomes part of the path, so a bad third point is reported under points/2.
    for (std::size_t i = 0; i < points.size(); ++i)
        limits::CheckPoint(ctx, path + "/" + std::to_string(i), points[i]);
}

// Works on a copy, so the stored points stay free of the offset and repeated rebuilds don't add it
// up.
std::vector<Vec2> Offset(const std::vector<Vec2>& points, Vec2 by) {
    std::vector<Vec2> out;
    out.reserve(points.size());
    for (Vec2 p : points) out.push_back(p + by);
    return out;
}
}  // namespace

void BoxCollider::Describe(TypeBuilder<BoxCollider>& t) {
    DescribeCommon(t);
    t.Setting("size", &BoxCollider::size_).Setting("angle", &BoxCollider::angle_);
}

void BoxCollider::SetSize(Vec2 size) {
    size_ = size;
    ShapeChanged();
}

void BoxCollider::SetAngle(float degrees) {
    angle_ = degrees;
    ShapeChanged();
}

Collider::ShapeSpec BoxCollider::Shape() const {
    // Corners turn about the box's own centre and are shifted afterwards, so the angle never
    // swings the offset. With size (2, 1), angle 90 and offset (3, 0), the corner (1, -0.5) turns
    // to (0.5, 1) and lands at (3.5, 1).
    Vec2 h = size_ * 0.5f;
    ShapeSpec s;
    s.points = {
        offset() + Vec2{-h.x, -h.y}.Rotated(angle_), offset() + Vec2{h.x, -h.y}.Rotated(angle_),
        offset() + Vec2{h.x, h.y}.Rotated(angle_), offset() + Vec2{-h.x, h.y}.Rotated(angle_)};
    s.setting = "size";
    return s;
}

void BoxCollider::CheckShapeSettings(const LoadContext& ctx, const std::string& path) const {
    // Written as a negated test so that a NaN side fails as well; size_.x <= 0 would let it
    // through.
    if (!(size_.x > 0 && size_.y > 0))
        ctx.Fail(path + "/size", "both sides must be above zero, got " + limits::Describe(size_));
    limits::CheckPoint(ctx, path + "/size", size_, limits::kMaxSize);
    CheckRange(ctx, path + "/angle", angle_, -limits::kMaxAngle, limits::kMaxAngle);
}

void CircleCollider::Describe(TypeBuilder<CircleCollider>& t) {
    DescribeCommon(t);
    t.Setting("radius", &CircleCollider::radius_);
}

void CircleCollider::SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
}

Collider::ShapeSpec CircleCollider::Shape() const {
    ShapeSpec s;
    s.kind = ShapeSpec::Kind::Circle;
    s.center = offset();
    s.radius = radius_;
    s.setting = "radius";
    return s;
}

void CircleCollider::CheckShapeSettings(const LoadContext& ctx, const std::string& path) const {
    CheckRange(ctx, path + "/radius", radius_, 0, limits::kMaxSize);
}

void PolygonCollider::Describe(TypeBuilder<PolygonCollider>& t) {
    DescribeCommon(t);
    t.Setting("points", &PolygonCollider::points_);
}

void PolygonCollider::SetPoints(std::vector<Vec2> points) {
    points_ = std::move(points);
    ShapeChanged();
}

Collider::ShapeSpec PolygonCollider::Shape() const {
    ShapeSpec s;
    s.points = Offset(points_, offset());
    s.setting = "points";
    return s;
}

void PolygonCollider::CheckShapeSettings(const LoadContext& ctx, const std::string& path) const {
    CheckPoints(ctx, path + "/points", points_, 3, limits::kMaxPolygonPoints);
}

void EdgeCollider::Describe(TypeBuilder<EdgeCollider>& t) {
    DescribeCommon(t);
    t.Setting("points", &EdgeCollider::points_)
        .Setting("loop", &EdgeCollider::loop_)
        .Setting("oneSided", &EdgeCollider::oneSided_);
}

void EdgeCollider::SetPoints(std::vector<Vec2> points) {
    points_ = std::move(points);
    ShapeChanged();
}

Collider::ShapeSpec EdgeCollider::Shape() const {
    ShapeSpec s;
    s.kind = ShapeSpec::Kind::Chain;
    s.points = Offset(points_, offset());
    // The closing segment travels as this flag; the first point is not repeated at the end.
    s.loop = loop_;
    s.oneSided = oneSided_;
    s.setting = "points";
    return s;
}

void EdgeCollider::CheckShapeSettings(const LoadContext& ctx, const std::string& path) const {
    const std::string at = path + "/points";
    // A loop needs three points because two would only run there and back along one segment.
    CheckPoints(ctx, at, points_, loop_ ? 3 : 2, limits::kMaxChainPoints);
    // Box2D asserts on segments this short; merging them quietly would hide a slip in the data.
    if (auto i = shape::FirstTooClose(points_, shape::kWeldChain, loop_)) {
        // The index names the first point of the close pair. In a loop of 4 points, 3 means the
        // closing pair, reported at points/3, while 1 means points 1 and 2, reported at points/2.
        if (*i + 1 == points_.size())
            ctx.Fail(at + "/" + std::to_string(*i),
                     "the last point is within 0.01 of the first (a loop closes by itself)");
        ctx.Fail(at + "/" + std::to_string(*i + 1), "within 0.01 of the point before");
    }
}

WK_COMPONENT(BoxCollider)
WK_COMPONENT(CircleCollider)
WK_COMPONENT(PolygonCollider)
WK_COMPONENT(EdgeCollider)

}  // namespace wk
