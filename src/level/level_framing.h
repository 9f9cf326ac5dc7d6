#pragma once
// Framing a level by its bounds: the level camera grows until every drawn object of the level is
// in view at the window's proportions, landscape or portrait, and never cuts anything off.
#include <optional>

#include "platform/core/math.h"

namespace wk {
class Camera;
}

struct LevelBounds {
    wk::Vec2 min, max;  // world units
};

struct LevelFraming {
    wk::Vec2 center;
    float size = 5;  // half the visible height
};

// The world rect of every active sprite in the camera's scene that the camera draws; none when
// the scene draws nothing.
std::optional<LevelBounds> DrawnBounds(const wk::Camera& camera);

// At least `minSize` (the level's own size with the device's coefficient), large enough that
// `bounds` fits across `aspect` (width / height) and below the top `topShare` of the view (the
// in-level bar covers it). The view stands on the lowest edge of the level, so the floor is the
// bottom of the screen and spare height is sky; spare width is shared by both sides.
LevelFraming FrameLevel(const LevelBounds& bounds, float aspect, float minSize, float topShare);
