#pragma once
// A picture from data/art (through the renderer's sprite cache) or, without a sprite name, a
// plain colour rectangle, optionally with rounded corners. Either is tinted by its colour.
#include <string>

#include "platform/ui/graphic.h"

namespace wk {

class Image : public Graphic {
  public:
    static void Describe(TypeBuilder<Image>& t);

    std::string sprite;           // a name in data/art; empty: a plain colour
    float cornerRadius = 0;       // canvas units, plain colour only
    bool preserveAspect = false;  // fit the picture inside the rect instead of stretching it

    void Draw(UiDrawContext& ctx, const UiFrame& frame, float alpha) override;
    bool AnimateSprite(const std::string& name) override {
        sprite = name;
        return true;
    }

  private:
    void SetSprite(std::string name) { sprite = std::move(name); }
};

// A filled rect (pixels) with antialiased round corners, through the toolkit's corner texture.
void FillRoundedRect(UiDrawContext& ctx, const UiRect& px, float radiusPx, Color color);

}  // namespace wk
