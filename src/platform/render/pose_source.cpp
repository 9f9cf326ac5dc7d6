#include "platform/render/pose_source.h"

#include <atomic>

#include "platform/core/object.h"

namespace wk {
namespace {
// Set once at start-up and read by every engine thread.
std::atomic<PoseSource> g_source{nullptr};
}  // namespace

void SetPoseSource(PoseSource source) {
    g_source.store(source);
}
PoseSource GetPoseSource() {
    return g_source.load();
}

DrawnPose PoseForDrawing(const GameObject& obj, double stepAlpha) {
    DrawnPose out;
    if (PoseSource src = g_source.load(); src && src(obj, stepAlpha, out.position, out.rotation)) {
        out.scale = obj.LossyScale();
        return out;
    }
    if (!obj.parent()) return {obj.localPosition, obj.localRotation, obj.localScale};
    DrawnPose p = PoseForDrawing(*obj.parent(), stepAlpha);
    Vec2 scaled{obj.localPosition.x * p.scale.x, obj.localPosition.y * p.scale.y};
    out.position = p.position + scaled.Rotated(p.rotation);
    out.rotation = p.rotation + obj.localRotation;
    out.scale = {p.scale.x * obj.localScale.x, p.scale.y * obj.localScale.y};
    return out;
}

}  // namespace wk
