#pragma once
// A set of layers (a bit per layer 0..31), as cameras cull by. In data: a list of layer names or
// numbers, ["Default", "Ignore Raycast", 3]; "everything" or "nothing".
#include <cstdint>
#include <initializer_list>

#include "platform/core/codec.h"

namespace wk {

struct LayerMask {
    std::uint32_t bits = 0xFFFFFFFFu;

    bool Has(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
    static LayerMask Of(std::initializer_list<int> layers) {
        LayerMask m{0};
        for (int l : layers)
            if (l >= 0 && l < 32) m.bits |= 1u << l;
        return m;
    }
};

template <>
struct Codec<LayerMask> {
    static void Read(const nlohmann::json& j, LayerMask& out, LoadContext& ctx,
                     const std::string& p);
};

}  // namespace wk
