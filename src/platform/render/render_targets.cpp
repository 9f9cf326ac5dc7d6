/*
 * Builds and tears down the SDL outputs: a surface drawn by the software renderer, or a window.
 * Each Create acquires its SDL objects in order, gives back those already made when a later step
 * fails, and ends in Attach, which sets the size and makes the sprite cache. Teardown runs the
 * other way: textures, renderer, then the surface or window they drew to.
 */
#include "platform/render/render_targets.h"

#include <SDL.h>
#include <SDL_image.h>

#include "platform/core/log.h"

namespace wk {

bool SavePng(SDL_Surface* surface, const std::filesystem::path& file) {
    if (!surface) return false;
    std::error_code ec;
    // A bare name such as shot.png has no folder to make. An error here is not reported by itself:
    // the save below then fails and is logged.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (IMG_SavePNG(surface, file.c_str()) != 0) {
        Log::Write("Renderer: cannot write " + file.string() + ": " + IMG_GetError());
        return false;
    }
    return true;
}

// ------------------------------------------------------------------ shared

SdlTarget::~SdlTarget() {
    cache_.reset();  // textures go before their renderer
    if (renderer_) SDL_DestroyRenderer(renderer_);
}

void SdlTarget::Attach(SDL_Renderer* r, int w, int h, bool backgroundPictures) {
    renderer_ = r;
    w_ = w;
    h_ = h;
    cache_ = std::make_unique<SpriteCache>(r, backgroundPictures);
    // Applies to plain fills, not textures. SDL starts with no blending, which would paint a
    // translucent colour as if it were solid.
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
}

SDL_Texture* SdlTarget::Sprite(const std::string& name, int w, int h) {
    return cache_ ? cache_->Get(name, w, h) : nullptr;
}

SurfacePtr SdlTarget::ReadFrame() {
    if (!renderer_) return nullptr;
    // Sized from w_ and h_, so these have to follow the real output; the read below fills the
    // surface in the same pixel format.
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w_, h_, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!s) return nullptr;
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) !=
        0) {
        Log::Write(std::string("Renderer: cannot read the frame: ") + SDL_GetError());
        return nullptr;
    }
    return s;
}

// ------------------------------------------------------------------ offscreen

std::unique_ptr<SurfaceTarget> SurfaceTarget::Create(int w, int h) {
    if (w <= 0 || h <= 0) return nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        Log::Write(std::string("Renderer: no offscreen surface: ") + SDL_GetError());
        return nullptr;
    }
    // The renderer draws into the surface but does not own it, so the surface must outlive it and
    // is freed separately.
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    if (!r) {
        Log::Write(std::string("Renderer: no software renderer: ") + SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    auto t = std::unique_ptr<SurfaceTarget>(new SurfaceTarget());
    t->surface_ = surface;
    t->Attach(r, w, h, false);
    return t;
}

SurfaceTarget::~SurfaceTarget() {
    // Done here because the base destructor runs only after this body, when the surface is already
    // freed. The null renderer_ then keeps the base from destroying it a second time.
    cache_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    SDL_FreeSurface(surface_);
}

SurfacePtr SurfaceTarget::ReadFrame() {
    // SDL may still hold queued draw calls; without the flush the copy could lack the latest ones.
    SDL_RenderFlush(renderer_);
    return SurfacePtr(SDL_DuplicateSurface(surface_));
}

// ------------------------------------------------------------------ window

std::unique_ptr<WindowTarget> WindowTarget::Create(const WindowOptions& o) {
    // One pointer for mouse and touch: no mouse events made up from touches (a tap would fire
    // twice) and no touches made up from the mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // SDL reads this hint as a texture is created, so it is set before the sprite cache can make
    // one.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
    // SDL counts these starts, so each exit below and the destructor pair this one with a single
    // quit.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Write(std::string("Renderer: no video: ") + SDL_GetError());
        return nullptr;
    }
    // Without a display SDL falls back to drivers that show nothing; a window nobody sees that
    // runs until killed helps no one. Only take them when asked for by name (tests do).
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(asked && *asked)) {
        Log::Write("Renderer: no display (SDL chose the \"" + driver + "\" video driver)");
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    // Takes the desktop's own resolution, so the width and height asked for need not be the final
    // size.
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* win = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                       SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
    if (!win) {
        Log::Write(std::string("Renderer: cannot open a window: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    SDL_SetWindowMinimumSize(win, 480, 270);
    // A renderer named in SDL_RENDER_DRIVER is taken as asked (the software one has no
    // acceleration flag, so asking for that would pass it over).
    const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    SDL_Renderer* r = SDL_CreateRenderer(
        win, -1, named && *named ? 0 : SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!r) r = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
    if (!r) {
        Log::Write(std::string("Renderer: no renderer for the window: ") + SDL_GetError());
        SDL_DestroyWindow(win);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    auto t = std::unique_ptr<WindowTarget>(new WindowTarget());
    t->window_ = win;
    // The size asked for is only a first value: UpdateSize replaces it with real output pixels.
    t->Attach(r, o.width, o.height, true);
    t->UpdateSize();
    return t;
}

WindowTarget::~WindowTarget() {
    // The renderer has to go before its window, and both before video is shut down; the base
    // destructor would come too late.
    cache_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void WindowTarget::Present() {
    SDL_RenderPresent(renderer_);
}

bool WindowTarget::UpdateSize() {
    int w = 0, h = 0, ww = 0, wh = 0;
    // On failure or an empty output the last good size and scales stay in place.
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return false;
    SDL_GetWindowSize(window_, &ww, &wh);
    // A window 1280 wide with 2560 output pixels gives 2, so a pointer at x 100 is at pixel 200.
    scaleX_ = ww > 0 ? static_cast<float>(w) / static_cast<float>(ww) : 1.f;
    scaleY_ = wh > 0 ? static_cast<float>(h) / static_cast<float>(wh) : 1.f;
    bool changed = w != w_ || h != h_;
    w_ = w;
    h_ = h;
    return changed;
}

}  // namespace wk
