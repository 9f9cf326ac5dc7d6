#pragma once
// The collider shapes. Sizes are in the object's local units (scaled by its lossy scale); angles
// in degrees counter-clockwise. Bounds: physics_limits.h.
#include <vector>

#include "platform/physics/collider.h"

namespace wk {

// Sides above zero.
class BoxCollider final : public Collider {
  public:
    static void Describe(TypeBuilder<BoxCollider>& t);
    Vec2 size() const { return size_; }
    void SetSize(Vec2 size);
    float angle() const { return angle_; }
    void SetAngle(float degrees);

  protected:
    ShapeSpec Shape() const override;
    void CheckShapeSettings(const LoadContext& ctx, const std::string& path) const override;

  private:
    Vec2 size_{1, 1};
    float angle_ = 0;
};

// A radius above Box2D's linear slop (0.005).
class CircleCollider final : public Collider {
  public:
    static void Describe(TypeBuilder<CircleCollider>& t);
    float radius() const { return radius_; }
    void SetRadius(float radius);

  protected:
    ShapeSpec Shape() const override;
    void CheckShapeSettings(const LoadContext& ctx, const std::string& path) const override;

  private:
    float radius_ = 0.5f;
};

// Any simple polygon of 3 to 256 points (either way round; points closer than 0.005 merge): convex
// ones of up to 8 points are one shape, others are cut into triangles.
class PolygonCollider final : public Collider {
  public:
    static void Describe(TypeBuilder<PolygonCollider>& t);
    const std::vector<Vec2>& points() const { return points_; }
    void SetPoints(std::vector<Vec2> points);

  protected:
    ShapeSpec Shape() const override;
    void CheckShapeSettings(const LoadContext& ctx, const std::string& path) const override;

  private:
    std::vector<Vec2> points_{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
};

// A line through the points (a closed one with `loop`). Two-sided unless `oneSided`: then bodies
// meet it only from the left of the walk along the points (the top of a floor drawn left to right).
// 2 to 4096 points (3 for a loop), each at least 0.01 from the one before.
class EdgeCollider final : public Collider {
  public:
    static void Describe(TypeBuilder<EdgeCollider>& t);
    const std::vector<Vec2>& points() const { return points_; }
    void SetPoints(std::vector<Vec2> points);
    bool loop() const { return loop_; }
    bool oneSided() const { return oneSided_; }

  protected:
    ShapeSpec Shape() const override;
    void CheckShapeSettings(const LoadContext& ctx, const std::string& path) const override;

  private:
    std::vector<Vec2> points_{{-0.5f, 0}, {0.5f, 0}};
    bool loop_ = false;
    bool oneSided_ = false;
};

}  // namespace wk
