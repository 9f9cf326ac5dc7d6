/*
 * Keeps a sprite registered with the renderer only while enabled.
 */
#include "platform/render/sprite_renderer.h"

#include "platform/core/engine.h"
#include "platform/render/renderer.h"

namespace wk {

void SpriteRenderer::OnEnable() {
    engine().Service<Renderer>().Add(this);
}

void SpriteRenderer::OnDisable() {
    // Without a renderer there is no list to leave.
    if (Renderer* r = engine().FindService<Renderer>()) r->Remove(this);
}

}  // namespace wk

namespace wk {
WK_COMPONENT(SpriteRenderer)
}  // namespace wk
