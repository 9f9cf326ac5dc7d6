#pragma once
// Orthographic cameras. A camera looks at the world from its object's position (rotation is not
// used): "size" is half the visible height in world units; the width follows the screen's
// proportions. Cameras draw in ascending "depth", each over what the ones before drew; "sky"
// clears the screen to the sky colour (and the sky sprite stretched over it), "depth" draws over.
//
//   {"type": "Camera", "size": 5, "clear": "sky", "skyColor": "#8FD3FF", "skySprite": "sky",
//    "cullingMask": ["Default", "Ignore Raycast"], "depth": 0, "level": true}
//
// The level camera (the one with "level", else the first to draw) is published as
// engine.screen().levelView: taps go through it.
#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"
#include "platform/core/screen.h"
#include "platform/render/layer_mask.h"

namespace wk {

enum class ClearMode { Sky, Depth };

// A camera's mapping for one output size. Screen pixels have their origin top-left, y down.
struct View {
    Vec2 center;
    float size = 5;  // half height in world units
    int width = 1280, height = 720;

    float PixelsPerUnit() const { return size > 0 ? height / (2 * size) : 1.f; }
    float HalfWidth() const { return size * width / static_cast<float>(height); }
    Vec2 ToScreen(Vec2 world) const {
        float ppu = PixelsPerUnit();
        return {width * 0.5f + (world.x - center.x) * ppu,
                height * 0.5f - (world.y - center.y) * ppu};
    }
    Vec2 ToWorld(Vec2 screen) const {
        float ppu = PixelsPerUnit();
        return {center.x + (screen.x - width * 0.5f) / ppu,
                center.y - (screen.y - height * 0.5f) / ppu};
    }
};

class Camera : public Component, public LevelView {
  public:
    float size = 5;
    ClearMode clear = ClearMode::Sky;
    Color skyColor{0.56f, 0.83f, 1.f, 1.f};
    std::string skySprite;
    LayerMask cullingMask;
    int depth = 0;
    bool level = false;

    static void Describe(TypeBuilder<Camera>& t) {
        t.Setting("size", &Camera::size)
            .Setting("clear", &Camera::clear)
            .Setting("skyColor", &Camera::skyColor)
            .Setting("skySprite", &Camera::skySprite)
            .Setting("cullingMask", &Camera::cullingMask)
            .Setting("depth", &Camera::depth)
            .Setting("level", &Camera::level);
    }

    // The view at the current output size from where the camera's object is now.
    View CurrentView() const;

    // LevelView: what taps see.
    Vec2 ScreenToWorld(Vec2 screenPx) const override { return CurrentView().ToWorld(screenPx); }
    Vec2 WorldToScreen(Vec2 world) const override { return CurrentView().ToScreen(world); }
    std::uint32_t CullingMask() const override { return cullingMask.bits; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

}  // namespace wk

WK_ENUM_NAMES(wk::ClearMode, "sky", "depth");
