#pragma once
// Base of the colliders: the material, the trigger flag and the binding to a body. A collider
// attaches its shapes to the nearest active Body on its object or above it, or to a static body of
// its own when there is none. Shapes follow the object's scale (lossy scale), and are rebuilt when
// the collider's placement under its body changes; moving a bare collider's object moves its
// static body.
//
// Bad shapes never reach Box2D. As a scene loads, a shape it cannot hold as given (no area, an
// outline crossing itself, too few points, settings beyond physics_limits.h) is a load error.
// At run time a shape the object's scale squeezes below what Box2D can hold (scale 0, say, from
// an animation), or one that lands beyond the world's bounds, is left out with a log line and the
// collider collides with nothing until the next rebuild. A negative scale mirrors the shape.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"

class b2Body;
class b2Fixture;
class b2Contact;

namespace wk {

class Body;
class GameObject;
class PhysicsWorld;

class Collider : public Component {
  public:
    ~Collider() override;

    // Settings shared by every shape; each collider type calls this from its Describe.
    template <class T>
    static void DescribeCommon(TypeBuilder<T>& t) {
        t.Setting("isTrigger", static_cast<bool T::*>(&Collider::isTrigger_))
            .Setting("friction", static_cast<float T::*>(&Collider::friction_))
            .Setting("bounciness", static_cast<float T::*>(&Collider::bounciness_))
            .Setting("density", static_cast<float T::*>(&Collider::density_))
            .Setting("offset", static_cast<Vec2 T::*>(&Collider::offset_))
            .Check(&Collider::CheckSettings);
    }

    // A trigger (Box2D sensor) reports overlaps and stops nothing. Changing it ends the current
    // contacts (exit events) and begins new ones of the other kind on the next step.
    bool isTrigger() const { return isTrigger_; }
    void SetTrigger(bool trigger);
    float friction() const { return friction_; }
    void SetFriction(float friction);
    float bounciness() const { return bounciness_; }
    void SetBounciness(float bounciness);
    float density() const { return density_; }
    void SetDensity(float density);
    Vec2 offset() const { return offset_; }
    void SetOffset(Vec2 offset);

    // The Body the shapes belong to; null for a bare collider or one out of the world.
    Body* attachedBody() const { return body_; }
    bool inWorld() const { return attached_; }
    bool IsTouching(const Collider& other) const;
    bool OverlapPoint(Vec2 world) const;
    const std::vector<b2Fixture*>& fixtures() const { return fixtures_; }
    // Order of first entry into the world; used wherever an order must be repeatable.
    std::uint64_t serial() const { return serial_; }

    void OnEnable() final;
    void OnDisable() final;
    void OnDestroy() final;

  protected:
    Collider() = default;
    // The collider's shape in its object's local space, before the object's scale.
    struct ShapeSpec {
        enum class Kind { Polygon, Circle, Chain };
        Kind kind = Kind::Polygon;
        std::vector<Vec2> points;  // an outline, or a chain (two-sided unless oneSided: then
                                   // solid only on the left when walking along the points)
        Vec2 center;               // circles
        float radius = 0;
        bool loop = false, oneSided = false;
        const char* setting = "";  // where a load error about the shape points
    };
    // Called whenever the fixtures are (re)built, and once as the scene loads.
    virtual ShapeSpec Shape() const = 0;
    // The type's own settings against physics_limits.h, as the scene loads.
    virtual void CheckShapeSettings(const LoadContext& ctx, const std::string& path) const = 0;
    // After a change of shape settings: the same contacts go on if the shapes still touch.
    void ShapeChanged();

  private:
    friend class Body;
    void ForEachOwnContact(const std::function<void(b2Contact*)>& fn);
    friend class PhysicsWorld;
    struct Link {
        Vec2 position;
        float rotation;
        Vec2 scale;
        bool operator==(const Link&) const = default;
    };

    // What Box2D is given, ready to add: convex pieces, a chain, or a circle.
    struct Planned {
        std::vector<std::vector<Vec2>> pieces;
        std::vector<Vec2> chain;
    };
    // Why the shape (in its body's frame) cannot go to Box2D; empty when `out` is filled.
    static std::string Plan(const ShapeSpec& framed, Planned& out);
    // Why the shape lies beyond the world's bounds; empty when it does not.
    static std::string Reach(const ShapeSpec& framed);
    void CheckSettings(const LoadContext& ctx, const std::string& path) const;

    Body* FindBody() const;
    void Attach();
    // keepTouches: the collider comes back at once (same kind), so touches that still hold go on
    // without exit and enter events; the others end after the next step.
    void Detach(bool keepTouches);
    void Rebind();
    void Rebuild(bool keepTouches);
    void CreateFixtures();
    void DestroyFixtures();
    void CapturePlacement();
    bool PlacementChanged() const;
    void SyncPlacement();  // before each step
    void Forget();         // the world is going away
    Vec2 ToFrame(Vec2 local) const;
    float MaxRadius() const;

    // settings
    bool isTrigger_ = false;
    float friction_ = 0.4f;
    float bounciness_ = 0;
    float density_ = 1;
    Vec2 offset_;

    // state
    PhysicsWorld* world_ = nullptr;
    Body* body_ = nullptr;
    b2Body* b2body_ = nullptr;  // the Body's, or the own static one
    bool ownsBody_ = false;
    bool attached_ = false;
    GameObject* frame_ = nullptr;  // the object whose position and rotation are the body's frame
    Vec2 framePos_;                // frame pose used while building shapes
    float frameRot_ = 0;
    std::vector<b2Fixture*> fixtures_;
    std::vector<Link> links_;  // local transforms from the collider's object up to frame_
    Vec2 lossy_;
    float circleRadius_ = 0;  // largest circle built, for rolling resistance
    std::string refused_;     // why the shape is left out of the world, as last logged
    std::uint64_t serial_ = 0;
};

}  // namespace wk
