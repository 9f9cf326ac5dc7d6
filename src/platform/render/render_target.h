#pragma once
// What overlays (the interface toolkit) need of the renderer. The SDL renderer gives a real
// SDL_Renderer; the null renderer of headless runs gives none but still has a size.
#include <string>

struct SDL_Renderer;
struct SDL_Texture;

namespace wk {

class RenderTarget {
  public:
    virtual ~RenderTarget() = default;
    virtual SDL_Renderer* sdl() = 0;  // null when headless
    virtual int width() const = 0;    // output pixels
    virtual int height() const = 0;
    // A sprite from data/art/<name>.svg rasterised at (about) w×h pixels and cached; null when
    // headless or when the picture is missing (logged once).
    virtual SDL_Texture* Sprite(const std::string& name, int w, int h) = 0;
};

}  // namespace wk
