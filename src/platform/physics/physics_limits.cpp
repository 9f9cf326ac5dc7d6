/*
 * Holds positions and rotations from loaded data to the physics bounds and reports a breach
 * through LoadContext under the JSON path of the value or component concerned. CheckPlacement
 * tests an object's own numbers before its resulting world pose.
 */
#include "platform/physics/physics_limits.h"

#include "platform/core/codec.h"
#include "platform/core/object.h"

namespace wk::limits {
std::string Describe(Vec2 p) {
    return "(" + FormatNumber(p.x) + ", " + FormatNumber(p.y) + ")";
}

void CheckPoint(const LoadContext& ctx, const std::string& path, Vec2 p, float bound) {
    // Written as a negated <= because a comparison with NaN is false, so NaN fails here too.
    if (!(std::fabs(p.x) <= bound && std::fabs(p.y) <= bound))
        ctx.Fail(path, Describe(p) + " is out of range (±" + FormatNumber(bound) + ")");
}

std::string ObjectPathOf(const std::string& componentPath) {
    // The last match counts, so a component of a nested object yields that object:
    // "/a/components/0" gives "/a". A path without the marker comes back whole.
    auto at = componentPath.rfind("/components/");
    return at == std::string::npos ? componentPath : componentPath.substr(0, at);
}

void CheckPlacement(const LoadContext& ctx, const std::string& componentPath,
                    const GameObject& obj) {
    const std::string objectPath = ObjectPathOf(componentPath);
    CheckPoint(ctx, objectPath + "/position", obj.localPosition);
    CheckRange(ctx, objectPath + "/rotation", obj.localRotation, -kMaxAngle, kMaxAngle);
    Vec2 at = obj.Position();
    if (!InWorld(at))
        ctx.Fail(componentPath, "its object lies at " + Describe(at) + ", beyond ±" +
                                    FormatNumber(kMaxCoordinate) +
                                    " m (see its parents' placement)");
    if (!SaneAngle(obj.Rotation()))
        ctx.Fail(componentPath, "its object is turned " + FormatNumber(obj.Rotation()) +
                                    " degrees, beyond ±" + FormatNumber(kMaxAngle));
}

}  // namespace wk::limits
