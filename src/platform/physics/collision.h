#pragma once
// What a solid contact or a trigger event tells each side. Built when the event is recorded (during
// the physics step, or when a collider leaves the world) and handed to the components after the
// step. Handles read as null once their target is destroyed; the tags are copied at recording time
// so an exit from an object destroyed since can still be told apart.
#include <string>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace wk {

class Body;
class Collider;
class GameObject;

struct Collision {
    Handle<Collider> self;  // the receiving side's collider
    Handle<Collider> otherCollider;
    Handle<GameObject> otherColliderObject;  // the object the other collider sits on
    Handle<Body> otherBody;                  // the other collider's Body; null for a bare collider
    Handle<GameObject> otherObject;          // otherBody's object, else otherColliderObject
    std::string otherColliderTag;            // tag of otherColliderObject
    std::string otherObjectTag;              // tag of otherObject
    std::vector<Vec2> points;  // world contact points of a solid contact as it began; else empty
    Vec2 normal;               // from self towards other (solid contacts as they began)
    Vec2 relativeVelocity;     // other − self at the first contact point (else at self's centre)
    bool trigger = false;      // either side is a trigger
};

}  // namespace wk
