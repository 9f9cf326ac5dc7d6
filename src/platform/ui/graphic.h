#pragma once
// What interface elements that draw have in common: a colour, whether they take presses, and a
// tint that a button sets for its pressed and disabled looks.
#include "platform/anim/animated.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"
#include "platform/ui/rect_transform.h"

struct SDL_Renderer;

namespace wk {

class Canvas;
class RenderTarget;
class UiSystem;

struct UiDrawContext {
    SDL_Renderer* sdl;
    RenderTarget& target;
    UiSystem& ui;
    const Canvas& canvas;
    float scale;  // pixels per canvas unit
};

class Graphic : public Component, public Animated {
  public:
    Color color{1, 1, 1, 1};
    // Presses on this element are taken by the interface (and go to the button above it).
    bool raycastTarget = true;
    // Set at run time by a button; multiplies `color`.
    Color tint{1, 1, 1, 1};

    // `alpha` is the product of the fade groups above. Only called with a real renderer.
    virtual void Draw(UiDrawContext& ctx, const UiFrame& frame, float alpha) = 0;

    // Animation tracks: "color" sets the colour, "alpha" its opacity.
    bool AnimateColor(Color c) override {
        color = c;
        return true;
    }
    bool AnimateAlpha(float a) override {
        color.a = a;
        return true;
    }

    Color DrawColor(float alpha) const {
        return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a * alpha};
    }

  protected:
    template <class T>
    static void DescribeGraphic(TypeBuilder<T>& t) {
        t.Setting("color", static_cast<Color T::*>(&Graphic::color))
            .Setting("raycastTarget", static_cast<bool T::*>(&Graphic::raycastTarget));
    }
};

}  // namespace wk
