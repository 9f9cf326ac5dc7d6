// A downloaded picture on an image element: drawn whole over the element's own art, remade when
// replaced, and gone again (the art back) when cleared.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <tuple>

#include "platform/core/engine.h"
#include "platform/net/picture.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/software_target.h"

namespace {

std::shared_ptr<SDL_Surface> Plain(Uint8 r, Uint8 g, Uint8 b) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, 255));
    return {s, wk::SurfaceDeleter{}};
}

TEST(PromoPicture, APictureReplacesTheArtUntilClearedAndIsRemadeWhenReplaced) {
    wk::Engine engine;
    wk::testing::SoftwareTarget target(engine, 200, 120);
    wk::GameObject& ui = engine.CreateObject("Menu");
    ui.AddComponent<wk::Canvas>()->SetReferenceWidth(1000);
    wk::GameObject& slot = engine.CreateObject("Slot", &ui);
    slot.AddComponent<wk::RectTransform>()->Stretch({0, 0}, {0, 0});
    auto* image = slot.AddComponent<wk::Image>();
    image->color = {0, 0, 1, 1};  // no sprite: the art is a plain blue

    const auto centre = [&] {
        engine.Frame();
        target.DrawFrame({0, 0, 0, 255});
        const SDL_Color c = target.Pixel(100, 60);
        return std::tuple{int(c.r), int(c.g), int(c.b)};
    };
    EXPECT_EQ(centre(), std::tuple(0, 0, 255));
    image->color = {1, 1, 1, 1};
    image->SetPicture(Plain(255, 0, 0));
    EXPECT_EQ(centre(), std::tuple(255, 0, 0));
    image->SetPicture(Plain(0, 255, 0));
    EXPECT_EQ(centre(), std::tuple(0, 255, 0));
    image->SetPicture(nullptr);
    EXPECT_EQ(centre(), std::tuple(255, 255, 255));
}

}  // namespace
