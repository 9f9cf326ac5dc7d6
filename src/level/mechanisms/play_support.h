#pragma once
// Small pieces shared by the level's mechanisms, hazards and movers.
#include <string>

#include "platform/anim/animator.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/physics/collision.h"

// Components that set an animator's "state" while being created give this set-up order, so the
// animators of the same load (which reset themselves when created) are created first.
inline constexpr int kAfterAnimators = 10;

// Taps on level objects take effect (the level controller exists and allows them). Movers and
// electric barriers also stand still while this is false.
bool TapsAllowed();

// A mechanism's sound: channel First, no loop, ID "sound", at the origin, volume 1. Silent when
// there is no sound manager.
void PlayMechanismFx(const std::string& name);

// Sets the animator's "state"; nothing when there is none.
void ShowState(const wk::Handle<wk::Animator>& ani, int state);

// The push of pushers and spring pads: along the body's local "up" (an unrotated body pushes
// straight up, one turned by 90° pushes to the left), of length 100 × power.
wk::Vec2 LaunchForce(float bodyDegrees, int power);

// Rotation of the object's physics body, or of the object when it has none.
float BodyRotation(const wk::GameObject& obj);

// The event comes from the receiver's own trigger zone (something entered or left it), not from
// one of its solid parts passing through someone else's zone.
bool OwnZone(const wk::Collision& c);
