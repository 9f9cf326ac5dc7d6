#pragma once
// A picture from data/art (through the renderer's sprite cache) or, without a sprite name, a
// plain colour rectangle, optionally with rounded corners. Either is tinted by its colour.
// A picture fills its rect by "fit": stretched (the default), "contain" (the same as
// preserveAspect) or "cover" (proportions kept, the overflow cropped at the rect's edges).
#include <memory>
#include <string>

#include "platform/render/picture_fit.h"
#include "platform/ui/graphic.h"

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace wk {

class Image : public Graphic {
  public:
    static void Describe(TypeBuilder<Image>& t);

    std::string sprite;           // a name in data/art; empty: a plain colour
    float cornerRadius = 0;       // canvas units, plain colour only
    bool preserveAspect = false;  // fit the picture inside the rect instead of stretching it
    PictureFit fit = PictureFit::Stretch;

    ~Image() override;
    void Draw(UiDrawContext& ctx, const UiFrame& frame, float alpha) override;
    // A picture made at run time (a download), shown whole over `sprite` until set to null.
    // Its texture is made on the first draw and freed when the picture is replaced.
    void SetPicture(std::shared_ptr<SDL_Surface> picture);
    const std::shared_ptr<SDL_Surface>& picture() const { return picture_; }
    bool AnimateSprite(const std::string& name) override {
        sprite = name;
        return true;
    }

  private:
    PictureFit EffectiveFit() const {
        return fit == PictureFit::Stretch && preserveAspect ? PictureFit::Contain : fit;
    }
    void SetSprite(std::string name) { sprite = std::move(name); }
    void DropPictureTexture();

    std::shared_ptr<SDL_Surface> picture_;
    SDL_Texture* pictureTexture_ = nullptr;
    SDL_Renderer* pictureRenderer_ = nullptr;
};

// A filled rect (pixels) with antialiased round corners, through the toolkit's corner texture.
void FillRoundedRect(UiDrawContext& ctx, const UiRect& px, float radiusPx, Color color);

}  // namespace wk
