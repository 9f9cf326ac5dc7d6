#include "platform/physics/colliders.h"

namespace wk {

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

void BoxCollider::BuildShapes() {
    Vec2 h = size_ * 0.5f;
    AddPolygon(
        {offset() + Vec2{-h.x, -h.y}.Rotated(angle_), offset() + Vec2{h.x, -h.y}.Rotated(angle_),
         offset() + Vec2{h.x, h.y}.Rotated(angle_), offset() + Vec2{-h.x, h.y}.Rotated(angle_)});
}

void CircleCollider::Describe(TypeBuilder<CircleCollider>& t) {
    DescribeCommon(t);
    t.Setting("radius", &CircleCollider::radius_);
}

void CircleCollider::SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
}

void CircleCollider::BuildShapes() {
    AddCircle(offset(), radius_);
}

void PolygonCollider::Describe(TypeBuilder<PolygonCollider>& t) {
    DescribeCommon(t);
    t.Setting("points", &PolygonCollider::points_);
}

void PolygonCollider::SetPoints(std::vector<Vec2> points) {
    points_ = std::move(points);
    ShapeChanged();
}

void PolygonCollider::BuildShapes() {
    std::vector<Vec2> pts;
    pts.reserve(points_.size());
    for (Vec2 p : points_) pts.push_back(p + offset());
    AddPolygon(pts);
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

void EdgeCollider::BuildShapes() {
    std::vector<Vec2> pts;
    pts.reserve(points_.size());
    for (Vec2 p : points_) pts.push_back(p + offset());
    AddChain(pts, loop_, oneSided_);
}

WK_COMPONENT(BoxCollider)
WK_COMPONENT(CircleCollider)
WK_COMPONENT(PolygonCollider)
WK_COMPONENT(EdgeCollider)

}  // namespace wk
