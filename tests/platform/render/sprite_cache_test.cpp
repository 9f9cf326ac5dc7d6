#include "platform/render/sprite_cache.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/render/render_support.h"

namespace {

// A software renderer on a small surface, and the fixture pictures.
struct Canvas {
    testsupport::ScopedSearchDir<wk::ArtLibrary> artDir{WAKEUP_TEST_DIR "/fixtures/art"};
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ~Canvas() {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
};

int Width(SDL_Texture* t) {
    int w = 0;
    SDL_QueryTexture(t, nullptr, nullptr, &w, nullptr);
    return w;
}

}  // namespace

// In a window a picture on screen never waits for a new size: the nearest one stands in until
// the worker has made it, one size at a time, and a size up to twice as large serves as it is.
TEST(SpriteCache, NewSizesOfAPictureOnScreenAreMadeInTheBackground) {
    Canvas c;
    ASSERT_NE(c.renderer, nullptr) << SDL_GetError();
    wk::SpriteCache cache(c.renderer, true);
    // First sights are made side by side; the renderer waits for them.
    EXPECT_EQ(cache.Get("test_red", 100, 100), nullptr);
    EXPECT_EQ(cache.Get("test_blue", 100, 100), nullptr);
    cache.Get("test_red", 100, 100);  // made already, or still being made: not asked twice
    EXPECT_EQ(cache.TakeFirstSights(), 2);
    EXPECT_EQ(cache.TakeFirstSights(), 0);
    cache.Finish();
    SDL_Texture* small = cache.Get("test_red", 100, 100);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(Width(small), 100);
    EXPECT_EQ(cache.rasterisations(), 2);

    EXPECT_EQ(cache.Get("test_red", 400, 400), small);
    cache.Get("test_red", 420, 420);  // the same bucket: not asked twice
    cache.Finish();
    EXPECT_EQ(cache.rasterisations(), 3);
    SDL_Texture* large = cache.Get("test_red", 400, 400);
    ASSERT_NE(large, small);
    EXPECT_GE(Width(large), 400);
    EXPECT_EQ(cache.Get("test_red", 230, 230), large);  // scaled down, not made again
    cache.Finish();
    EXPECT_EQ(cache.rasterisations(), 3);

    // A size that stays put is made exactly, to be copied pixel for pixel.
    for (int i = 0; i <= wk::SpriteCache::kSteadyAsks; ++i)
        EXPECT_EQ(cache.Get("test_red", 300, 300), large);
    cache.Finish();
    EXPECT_EQ(Width(cache.Get("test_red", 300, 300)), 300);

    // A zoom through many sizes, a frame each, keeps only the sizes still drawn.
    for (int px = 16; px <= 2048; px *= 2) {
        cache.NextFrame();
        cache.Get("test_red", px, px);
        cache.Finish();
    }
    // The new size, the stand-in drawn this frame and the one drawn in the frame before.
    EXPECT_LE(cache.textureCount(), 3u + 1u);  // and test_blue

    // What was under way when the cache was cleared is not taken in.
    cache.Get("test_red", 48, 48);
    cache.Clear();
    cache.Finish();
    EXPECT_EQ(cache.textureCount(), 0u);
    EXPECT_EQ(cache.Get("nosuchpicture", 10, 10), nullptr);
    cache.Finish();
    EXPECT_EQ(cache.Get("nosuchpicture", 10, 10), nullptr);
    EXPECT_EQ(cache.TakeFirstSights(), 1);  // missing: asked for once, then known missing
}

// Offscreen shots make every size at once: the same shot on any machine.
TEST(SpriteCache, OffscreenMakesEverySizeAtOnce) {
    Canvas c;
    wk::SpriteCache cache(c.renderer);
    SDL_Texture* small = cache.Get("test_red", 100, 100);
    SDL_Texture* large = cache.Get("test_red", 400, 400);
    ASSERT_NE(large, nullptr);
    EXPECT_NE(large, small);
    EXPECT_GE(Width(large), 400);
    EXPECT_EQ(cache.rasterisations(), 2);
}
