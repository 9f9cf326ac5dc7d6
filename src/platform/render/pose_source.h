#pragma once
// Where the renderer reads an object's pose. Bodies move in fixed steps; drawing them where the
// last step left them judders whenever the frame rate and the step rate differ, so physics sets
// its engine's hook and the renderer draws bodies between their last two steps:
//
//   wk::SetPoseSource(engine, &InterpolatedBodyPose);   // in the physics world's constructor
//
// The hook belongs to one engine (engines on other threads, or nested on this one, keep theirs).
// The hook answers for objects moved by a body: it fills the world position and rotation
// (degrees counter-clockwise) at `stepAlpha`, the fraction of a fixed step of game time since the
// last step (Time::StepAlpha), and returns true. For every other object it returns false and the
// renderer composes the object's own transform with its parent's drawn pose, so children of
// bodies follow smoothly too. Without a hook, objects are drawn where their transforms are.
#include "platform/core/math.h"
#include "platform/core/subsystem.h"

namespace wk {

class Engine;
class GameObject;

using PoseSource = bool (*)(const GameObject& obj, double stepAlpha, Vec2& position,
                            float& rotation);

// Where an engine keeps its hook (engine.Service<PoseHook>()).
class PoseHook : public Subsystem {
  public:
    explicit PoseHook(Engine&) {}
    PoseSource source = nullptr;
};

void SetPoseSource(Engine& engine, PoseSource source);  // null: transforms as they are
PoseSource GetPoseSource(const Engine& engine);

// An object's pose as drawn this frame: world position, rotation and scale.
struct DrawnPose {
    Vec2 position;
    float rotation = 0;
    Vec2 scale{1, 1};
};
DrawnPose PoseForDrawing(const GameObject& obj, double stepAlpha, PoseSource source);

}  // namespace wk
