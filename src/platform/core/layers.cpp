/*
 * Holds one process-wide table of layer names, indexed by layer number and built on first use, and
 * searches it in both directions.
 */
#include "platform/core/layers.h"

#include <algorithm>
#include <array>

namespace wk {
namespace {

std::array<std::string, 32>& Names() {
    static std::array<std::string, 32> names = [] {
        std::array<std::string, 32> n;
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[kIgnoreRaycastLayer] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        return n;
    }();
    return names;
}

}  // namespace

int LayerFromName(const std::string& name) {
    // Unnamed slots hold empty strings, so without this check an empty name would match the first
    // of them.
    if (name.empty()) return -1;
    const auto& n = Names();
    auto it = std::find(n.begin(), n.end(), name);
    return it == n.end() ? -1 : static_cast<int>(it - n.begin());
}

const std::string& LayerName(int layer) {
    static const std::string kNone;
    const auto& n = Names();
    return layer >= 0 && layer < static_cast<int>(n.size()) ? n[layer] : kNone;
}

bool SetLayerName(int layer, const std::string& name) {
    if (layer < 0 || layer >= static_cast<int>(Names().size())) return false;
    int taken = LayerFromName(name);
    // Giving a layer the name it already has succeeds, but "UI" for layer 8 fails because layer 5
    // holds it.
    if (taken >= 0 && taken != layer) return false;
    Names()[layer] = name;
    return true;
}

}  // namespace wk
