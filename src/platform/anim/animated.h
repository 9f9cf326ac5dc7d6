#pragma once
// What animation tracks write besides the transform. Components that show something (sprites,
// interface images, fade groups) take the properties they understand; the animator writes each
// value to every component of the target that takes it. Returning false means "not mine".
#include <string>

#include "platform/core/math.h"

namespace wk {

class Animated {
  public:
    virtual ~Animated() = default;
    virtual bool AnimateColor(Color) { return false; }
    virtual bool AnimateAlpha(float) { return false; }
    virtual bool AnimateSprite(const std::string&) { return false; }
    // An offset from the component's own rest position (interface rects keep their own).
    // When no component of the target takes it, the transform is moved instead.
    virtual bool AnimateOffset(Vec2) { return false; }
};

}  // namespace wk
