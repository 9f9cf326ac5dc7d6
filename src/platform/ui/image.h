#pragma once
// A picture from data/art (through the renderer's sprite cache) or, without a sprite name, a
// plain colour rectangle, optionally with rounded corners. Either is tinted by its colour.
// A picture fills its rect by "fit": stretched (the default), "contain" (the same as
// preserveAspect) or "cover" (proportions kept, the overflow cropped at the rect's edges).
#include <string>

#include "platform/render/picture_fit.h"
#include "platform/ui/graphic.h"

namespace wk {

class Image : public Graphic {
  public:
    static void Describe(TypeBuilder<Image>& t);

    std::string sprite;           // a name in data/art; empty: a plain colour
    float cornerRadius = 0;       // canvas units, plain colour only
    bool preserveAspect = false;  // fit the picture inside the rect instead of stretching it
    PictureFit fit = PictureFit::Stretch;

    void Draw(UiDrawContext& ctx, const UiFrame& frame, float alpha) override;
    bool AnimateSprite(const std::string& name) override {
        sprite = name;
        return true;
    }

  private:
    PictureFit EffectiveFit() const {
        return fit == PictureFit::Stretch && preserveAspect ? PictureFit::Contain : fit;
    }
    void SetSprite(std::string name) { sprite = std::move(name); }
};

// A filled rect (pixels) with antialiased round corners, through the toolkit's corner texture.
void FillRoundedRect(UiDrawContext& ctx, const UiRect& px, float radiusPx, Color color);

}  // namespace wk
