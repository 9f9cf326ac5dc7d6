#pragma once
// The three outputs the renderer can draw to: nothing (headless: still has a size), an SDL
// surface through the software renderer (offscreen shots; needs no display), and a window.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/net/picture.h"  // SurfacePtr
#include "platform/render/render_target.h"
#include "platform/render/sprite_cache.h"

struct SDL_Window;
struct SDL_Surface;

namespace wk {

// Saves a surface as PNG; false (logged) on failure.
bool SavePng(SDL_Surface* surface, const std::filesystem::path& file);

class NullTarget final : public RenderTarget {
  public:
    NullTarget(int w, int h) : w_(w), h_(h) {}
    SDL_Renderer* sdl() override { return nullptr; }
    int width() const override { return w_; }
    int height() const override { return h_; }
    SDL_Texture* Sprite(const std::string&, int, int) override { return nullptr; }

  private:
    int w_, h_;
};

// Shared by the drawing outputs: an SDL renderer and its sprite textures.
class SdlTarget : public RenderTarget {
  public:
    ~SdlTarget() override;
    SDL_Renderer* sdl() override { return renderer_; }
    int width() const override { return w_; }
    int height() const override { return h_; }
    SDL_Texture* Sprite(const std::string& name, int w, int h) override;
    SpriteCache& sprites() { return *cache_; }

    // The frame drawn so far, read back as a new surface (null on failure). In a window this
    // must happen before Present.
    virtual SurfacePtr ReadFrame();
    virtual void Present() {}
    // Re-reads the output size (window resized); true when it changed.
    virtual bool UpdateSize() { return false; }

  protected:
    // `backgroundPictures`: new sizes of pictures are rasterised on a worker (windows).
    void Attach(SDL_Renderer* r, int w, int h, bool backgroundPictures);
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SpriteCache> cache_;
    int w_ = 0, h_ = 0;
};

class SurfaceTarget final : public SdlTarget {
  public:
    // Null when the surface or its renderer cannot be made.
    static std::unique_ptr<SurfaceTarget> Create(int w, int h);
    ~SurfaceTarget() override;
    SDL_Surface* surface() { return surface_; }
    SurfacePtr ReadFrame() override;

  private:
    SDL_Surface* surface_ = nullptr;
};

struct WindowOptions {
    std::string title = "Wake-Up Call";
    int width = 1280, height = 720;
    bool fullscreen = false;
};

class WindowTarget final : public SdlTarget {
  public:
    // Starts SDL video. Null (logged) when no window can be opened.
    static std::unique_ptr<WindowTarget> Create(const WindowOptions& o);
    ~WindowTarget() override;
    SDL_Window* window() { return window_; }
    void Present() override;
    bool UpdateSize() override;
    // Window coordinates to output pixels (they differ on high-density screens).
    float pixelScaleX() const { return scaleX_; }
    float pixelScaleY() const { return scaleY_; }

  private:
    SDL_Window* window_ = nullptr;
    float scaleX_ = 1, scaleY_ = 1;
};

}  // namespace wk
