#pragma once
// Draws the interface into a memory surface through SDL's software renderer, standing in for the
// window's renderer, so tests can look at pixels and save pictures.
#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <string>

#include "platform/core/engine.h"
#include "platform/render/render_target.h"
#include "platform/ui/ui_system.h"

namespace wk::testing {

class SoftwareTarget final : public RenderTarget {
  public:
    // Becomes the engine's target and sets the screen size to its own.
    SoftwareTarget(Engine& engine, int w, int h) : engine_(engine) {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        engine_.screen().width = w;
        engine_.screen().height = h;
        engine_.screen().target = this;
    }
    ~SoftwareTarget() override {
        if (engine_.screen().target == this) engine_.screen().target = nullptr;
        if (auto* ui = engine_.FindService<UiSystem>()) ui->ForgetRenderer(renderer_);
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }
    SoftwareTarget(const SoftwareTarget&) = delete;
    SoftwareTarget& operator=(const SoftwareTarget&) = delete;

    SDL_Renderer* sdl() override { return renderer_; }
    int width() const override { return surface_->w; }
    int height() const override { return surface_->h; }
    SDL_Texture* Sprite(const std::string&, int, int) override { return nullptr; }

    // Clears, then draws what the renderer draws after its cameras: every overlay in order.
    void DrawFrame(SDL_Color background) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, background.r, background.g, background.b, 255);
        SDL_RenderClear(renderer_);
        auto overlays = engine_.screen().overlays;
        for (auto& [order, overlay] : overlays) overlay->DrawOverlay(*this);
        SDL_RenderPresent(renderer_);
    }

    SDL_Color Pixel(int x, int y) const {
        Uint32 p = static_cast<const Uint32*>(surface_->pixels)[y * (surface_->pitch / 4) + x];
        return {Uint8(p >> 16), Uint8(p >> 8), Uint8(p), Uint8(p >> 24)};
    }

    bool SavePng(const std::filesystem::path& file) const {
        std::filesystem::create_directories(file.parent_path());
        return IMG_SavePNG(surface_, file.c_str()) == 0;
    }

  private:
    Engine& engine_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

}  // namespace wk::testing
