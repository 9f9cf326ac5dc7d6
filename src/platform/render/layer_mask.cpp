/*
 * Reads a layer mask from JSON, either as one word for the whole mask or by setting a bit per list
 * entry.
 */
#include "platform/render/layer_mask.h"

#include "platform/core/engine.h"

namespace wk {

void Codec<LayerMask>::Read(const nlohmann::json& j, LayerMask& out, LoadContext& ctx,
                            const std::string& p) {
    if (j.is_string() && (j == "everything" || j == "nothing")) {
        out.bits = j == "everything" ? 0xFFFFFFFFu : 0u;
        return;
    }
    if (!j.is_array())
        ctx.Fail(p, "expected a list of layer names or numbers, got " + DescribeJsonType(j));
    // A mask starts with every bit set by default, so it is cleared first; an empty list therefore
    // means no layers.
    out.bits = 0;
    for (std::size_t i = 0; i < j.size(); ++i) {
        std::string ip = p + "/" + std::to_string(i);
        int layer = -1;
        if (j[i].is_string()) {
            layer = LayerFromName(j[i].get<std::string>());
            if (layer < 0) ctx.Fail(ip, "unknown layer \"" + j[i].get<std::string>() + "\"");
        } else {
            Codec<int>::Read(j[i], layer, ctx, ip);
            if (layer < 0 || layer > 31) ctx.Fail(ip, "layers are 0 to 31");
        }
        // Layers 0 and 3 give 1 | 8 = 9; repeats change nothing, and the unsigned 1 keeps the
        // shift valid for layer 31.
        out.bits |= 1u << layer;
    }
}

}  // namespace wk
