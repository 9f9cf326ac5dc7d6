/*
 * Measures what a camera draws and computes a view to hold it. DrawnBounds yields world bounds,
 * and FrameLevel turns such bounds into a centre and a half-height; neither moves the camera.
 */
#include "level/level_framing.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"

std::optional<LevelBounds> DrawnBounds(const wk::Camera& camera) {
    std::optional<LevelBounds> out;
    const wk::Scene* scene = camera.gameObject().scene();
    camera.engine().ForEachObject([&](wk::GameObject& o) {
        if (o.scene() != scene || !o.activeInHierarchy() || !camera.cullingMask.Has(o.layer))
            return;
        for (wk::SpriteRenderer* r : o.GetComponents<wk::SpriteRenderer>()) {
            if (!r->enabled()) continue;
            wk::Vec2 h{r->size.x * 0.5f, r->size.y * 0.5f};
            for (wk::Vec2 corner : {wk::Vec2{-h.x, -h.y}, wk::Vec2{h.x, -h.y}, wk::Vec2{h.x, h.y},
                                    wk::Vec2{-h.x, h.y}}) {
                // All four corners are transformed, because a rotated sprite's extremes may lie at
                // any of them.
                wk::Vec2 p = o.TransformPoint(corner);
                // Starting from a real corner keeps the world origin out of the bounds.
                if (!out) out = LevelBounds{p, p};
                out->min = {std::min(out->min.x, p.x), std::min(out->min.y, p.y)};
                out->max = {std::max(out->max.x, p.x), std::max(out->max.y, p.y)};
            }
        }
    });
    return out;
}

LevelFraming FrameLevel(const LevelBounds& bounds, float aspect, float minSize, float topShare) {
    float w = bounds.max.x - bounds.min.x, h = bounds.max.y - bounds.min.y;
    float size = minSize;
    if (aspect > 0) size = std::max(size, w * 0.5f / aspect);
    // Width 24 and height 8 at aspect 2, minSize 5 and topShare 0.2 ask for 6 and 5, so size is 6.
    // The 0.1 floor keeps the divisor positive when topShare reaches 1.
    size = std::max(size, h * 0.5f / std::max(0.1f, 1 - topShare));
    return {{(bounds.min.x + bounds.max.x) * 0.5f, bounds.min.y + size}, size};
}
