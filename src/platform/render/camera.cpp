#include "platform/render/camera.h"

#include "platform/core/engine.h"
#include "platform/render/renderer.h"

namespace wk {

View Camera::CurrentView() const {
    const ScreenHooks& s = engine().screen();
    return {gameObject().Position(), size, s.width, s.height};
}

void Camera::OnEnable() {
    engine().Service<Renderer>().Add(this);
}

void Camera::OnDisable() {
    if (Renderer* r = engine().FindService<Renderer>()) r->Remove(this);
}

void Camera::OnDestroy() {
    // A camera destroyed while inactive is no longer registered; a stale level view would be.
    if (Renderer* r = engine().FindService<Renderer>()) r->Remove(this);
}

}  // namespace wk

namespace wk {
WK_COMPONENT(Camera)
}  // namespace wk
