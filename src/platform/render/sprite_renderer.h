#pragma once
// A picture drawn centred on its object, with the object's rotation and scale.
//
//   {"type": "SpriteRenderer", "sprite": "ice", "size": [1, 1], "color": "#FFFFFF",
//    "alpha": 1, "order": 0, "flipX": false, "flipY": false, "fit": "stretch"}
//
// "size" is in world units before the object's scale; "color" tints (its alpha multiplies
// "alpha"). "fit": "cover" ignores the size and scale: the picture keeps its proportions and
// fills the whole view of the camera drawing it, centred on the object, the overflow cropped (a
// backdrop on any window shape); "contain" shows all of it as large as the view allows. Drawing
// order within a camera: ascending "order", then farther first (larger z), then the order the
// renderers were enabled in. Animation tracks set colour, alpha and sprite.
#include <string>

#include "platform/anim/animated.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"
#include "platform/render/picture_fit.h"

namespace wk {

class SpriteRenderer : public Component, public Animated {
  public:
    std::string sprite;
    Vec2 size{1, 1};
    Color color;
    float alpha = 1;
    int order = 0;
    bool flipX = false, flipY = false;
    PictureFit fit = PictureFit::Stretch;

    static void Describe(TypeBuilder<SpriteRenderer>& t) {
        t.Setting("sprite", &SpriteRenderer::sprite)
            .Setting("size", &SpriteRenderer::size)
            .Setting("color", &SpriteRenderer::color)
            .Setting("alpha", &SpriteRenderer::alpha)
            .Setting("order", &SpriteRenderer::order)
            .Setting("flipX", &SpriteRenderer::flipX)
            .Setting("flipY", &SpriteRenderer::flipY)
            .Setting("fit", &SpriteRenderer::fit);
    }

    bool AnimateColor(Color c) override {
        color = c;
        return true;
    }
    bool AnimateAlpha(float a) override {
        alpha = a;
        return true;
    }
    bool AnimateSprite(const std::string& name) override {
        sprite = name;
        return true;
    }

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace wk
