/*
 * Works out where an object is drawn: the engine's hook is asked first, else the local pose is
 * composed onto the parent's drawn pose, and so on up to the root.
 */
#include "platform/render/pose_source.h"

#include "platform/core/engine.h"
#include "platform/core/object.h"

namespace wk {

void SetPoseSource(Engine& engine, PoseSource source) {
    engine.Service<PoseHook>().source = source;
}
PoseSource GetPoseSource(const Engine& engine) {
    const PoseHook* hook = engine.FindService<PoseHook>();
    return hook ? hook->source : nullptr;
}

DrawnPose PoseForDrawing(const GameObject& obj, double stepAlpha, PoseSource source) {
    DrawnPose out;
    if (source && source(obj, stepAlpha, out.position, out.rotation)) {
        out.scale = obj.LossyScale();
        return out;
    }
    if (!obj.parent()) return {obj.localPosition, obj.localRotation, obj.localScale};
    DrawnPose p = PoseForDrawing(*obj.parent(), stepAlpha, source);
    // With the parent at (10, 0), scale 2, turned 90 degrees, a child at local (1, 0) scales to
    // (2, 0) and lands at (10, 2).
    Vec2 scaled{obj.localPosition.x * p.scale.x, obj.localPosition.y * p.scale.y};
    out.position = p.position + scaled.Rotated(p.rotation);
    out.rotation = p.rotation + obj.localRotation;
    out.scale = {p.scale.x * obj.localScale.x, p.scale.y * obj.localScale.y};
    return out;
}

}  // namespace wk
