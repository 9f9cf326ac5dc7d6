#pragma once
// Where the modules that draw and the modules that take pointer input meet without knowing each
// other: the renderer publishes its target, the level camera publishes itself as the view taps go
// through, and the interface toolkit adds itself as an overlay drawn over the level.
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/math.h"

namespace wk {

class RenderTarget;  // platform/render/render_target.h

// The level camera, as seen by taps.
class LevelView {
  public:
    virtual ~LevelView() = default;
    virtual Vec2 ScreenToWorld(Vec2 screenPx) const = 0;
    virtual Vec2 WorldToScreen(Vec2 world) const = 0;
    virtual std::uint32_t CullingMask() const = 0;  // bit per layer
};

// Drawn after every camera, in ascending order.
class Overlay {
  public:
    virtual ~Overlay() = default;
    virtual void DrawOverlay(RenderTarget& target) = 0;
};

struct ScreenHooks {
    int width = 1280, height = 720;  // output size in pixels (window or offscreen)
    LevelView* levelView = nullptr;
    RenderTarget* target = nullptr;  // null until a renderer exists
    std::vector<std::pair<int, Overlay*>> overlays;

    void AddOverlay(Overlay* o, int order);
    void RemoveOverlay(Overlay* o);
};

}  // namespace wk
