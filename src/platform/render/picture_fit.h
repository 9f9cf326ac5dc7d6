#pragma once
// How a picture fills the space it is given: stretched to it, contained in it (all of the
// picture shows, bars around it) or covering it (no bars, the overflow cropped). Contain and
// cover keep the picture's proportions.
#include <algorithm>

#include "platform/core/codec.h"
#include "platform/core/math.h"

namespace wk {

enum class PictureFit { Stretch, Contain, Cover };

// The size with `picture`'s proportions that fits in (contain) or covers (cover) `space`;
// `space` itself for stretch or a degenerate picture.
inline Vec2 FitSize(PictureFit fit, Vec2 picture, Vec2 space) {
    if (fit == PictureFit::Stretch || !(picture.x > 0 && picture.y > 0)) return space;
    float kx = space.x / picture.x, ky = space.y / picture.y;
    float k = fit == PictureFit::Cover ? std::max(kx, ky) : std::min(kx, ky);
    return {picture.x * k, picture.y * k};
}

}  // namespace wk

WK_ENUM_NAMES(wk::PictureFit, "stretch", "contain", "cover");
