/*
 * Runs the renderer with each of its outputs, null, offscreen and window, and checks what the
 * engine's screen, an overlay and a saved PNG see of it. The three output tests share one scene, a
 * red box on a blue-grey sky, so a saved picture can be judged by one pixel near the corner and
 * one in the centre. Offscreen frames are saved at once, while a window's capture waits for the
 * next frame. The last tests cover how sprite textures are shared between sizes and how a
 * picture's own size is read from its SVG text.
 */
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/render/camera.h"
#include "platform/render/render_support.h"

namespace {

using json = nlohmann::json;

// Counts its calls and what it was given.
class CountingOverlay : public wk::Overlay {
  public:
    int calls = 0;
    int width = 0;
    bool hadRenderer = false;
    void DrawOverlay(wk::RenderTarget& t) override {
        ++calls;
        width = t.width();
        // A null target has no SDL renderer, so this tells an overlay on the null output from one
        // that can really draw.
        hadRenderer = t.sdl() != nullptr;
    }
};

const json kScene = {
    {"objects",
     {{{"name", "Camera"}, {"components", {{{"type", "Camera"}, {"skyColor", "#336699"}}}}},
      {{"name", "Box"}, {"components", {{{"type", "SpriteRenderer"}, {"sprite", "test_red"}}}}}}}};

// An engine starts on the null output without being asked, 1280 wide, and must run scenes, cameras
// and overlays on it as usual. Just the drawing is absent: no textures, no PNG and no SDL video.
TEST(Outputs, NullRendererHasASizeATargetAndNoDisplay) {
    // Taken before the engine exists, so the comparison at the end covers all that the engine and
    // its renderer do.
    Uint32 videoBefore = SDL_WasInit(SDL_INIT_VIDEO);
    wk::Engine engine;
    auto& r = engine.Service<wk::Renderer>();
    EXPECT_EQ(r.output(), wk::Renderer::Output::Null);
    ASSERT_NE(engine.screen().target, nullptr);
    EXPECT_EQ(engine.screen().target->sdl(), nullptr);
    EXPECT_EQ(engine.screen().target->width(), 1280);

    r.UseNull(640, 360);
    EXPECT_EQ(engine.screen().width, 640);
    EXPECT_EQ(engine.screen().target->height(), 360);
    CountingOverlay overlay;
    engine.screen().AddOverlay(&overlay, 0);
    engine.LoadSceneFromJson("T", kScene, "T.json");
    engine.RunFor(0.5);
    // Half a second at 60 frames a second.
    EXPECT_EQ(overlay.calls, 30);  // every frame, after the cameras
    EXPECT_EQ(overlay.width, 640);
    EXPECT_FALSE(overlay.hadRenderer);
    ASSERT_NE(engine.screen().levelView, nullptr);
    // (320, 180) is the middle of the 640 × 360 screen and must map to the camera's own x, which
    // is 0.
    EXPECT_NEAR(engine.screen().levelView->ScreenToWorld({320, 180}).x, 0, 1e-5);
    EXPECT_EQ(engine.screen().target->Sprite("test_red", 10, 10), nullptr);
    rt::ScratchDir dir("null");
    EXPECT_FALSE(r.SavePng(dir.path / "never.png"));
    EXPECT_FALSE(std::filesystem::exists(dir.path / "never.png"));
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), videoBefore);
    // The overlay is declared after the engine and so destroyed first; it has to be taken off the
    // screen while both still exist.
    engine.screen().RemoveOverlay(&overlay);
}

TEST(Outputs, OffscreenShotIsAPngOfTheFrame) {
    rt::Offscreen o;
    CountingOverlay overlay;
    o.engine.screen().AddOverlay(&overlay, 5);
    o.engine.LoadSceneFromJson("T", kScene, "T.json");
    o.engine.Frame();
    EXPECT_TRUE(overlay.hadRenderer);
    rt::ScratchDir dir("offscreen");
    auto file = dir.path / "shots" / "shot.png";  // folders are made as needed
    ASSERT_TRUE(o.renderer.SavePng(file));
    SDL_Surface* png = IMG_Load(file.c_str());
    ASSERT_NE(png, nullptr) << IMG_GetError();
    EXPECT_EQ(png->w, 160);
    EXPECT_EQ(png->h, 90);
    EXPECT_EQ(rt::PixelAt(png, 2, 2), (rt::Rgb{0x33, 0x66, 0x99}));
    EXPECT_EQ(rt::PixelAt(png, 80, 45), rt::kRed);
    SDL_FreeSurface(png);
    o.engine.screen().RemoveOverlay(&overlay);
}

TEST(Outputs, WindowSavesTheFrameItShows) {
    // The dummy video driver makes windows without a display.
    wk::Engine engine;
    testsupport::ScopedSearchDir<wk::ArtLibrary> fixtures{WAKEUP_TEST_DIR "/fixtures/art"};
    auto& r = engine.Service<wk::Renderer>();
    wk::WindowOptions w;
    w.width = 640;
    w.height = 360;
    ASSERT_TRUE(r.OpenWindow(w)) << SDL_GetError();
    // Keeps SDL from turning touches into mouse events as well, which would report one touch
    // twice.
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_TOUCH_MOUSE_EVENTS), "0");
    EXPECT_EQ(engine.screen().width, 640);
    engine.LoadSceneFromJson("T", kScene, "T.json");
    rt::ScratchDir dir("window");
    auto file = dir.path / "shot.png";
    // With a window this just files the request: the PNG is written during the next Frame(), and
    // capturePending() is true until then.
    ASSERT_TRUE(r.SavePng(file));
    EXPECT_TRUE(r.capturePending());
    engine.Frame();
    EXPECT_FALSE(r.capturePending());
    SDL_Surface* png = IMG_Load(file.c_str());
    ASSERT_NE(png, nullptr) << IMG_GetError();
    EXPECT_EQ(rt::PixelAt(png, 2, 2), (rt::Rgb{0x33, 0x66, 0x99}));
    EXPECT_EQ(rt::PixelAt(png, 320, 180), rt::kRed);
    SDL_FreeSurface(png);
    r.UseNull(640, 360);  // closes the window
    // Closing the window must also shut down SDL's video subsystem, not merely hide the window.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

// A bucket is the requested size rounded up, so a texture is never smaller than what is asked for.
// It may exceed the request by about a fifth, with 8 as the allowance for tiny sizes: 100 may give
// at most 121. Buckets must not shrink as sizes grow.
TEST(SpriteCache, SizesShareTexturesInBuckets) {
    int last = 0;
    for (int px = 1; px <= 3000; ++px) {
        int b = wk::SpriteCache::Bucket(px);
        ASSERT_GE(b, px);
        ASSERT_LE(b, std::max(8, static_cast<int>(px * 1.2) + 1)) << px;
        ASSERT_GE(b, last);
        last = b;
    }
    rt::Offscreen o;
    // The cast holds because an offscreen renderer draws through SDL; the null output's target has
    // no SDL renderer.
    auto& cache = static_cast<wk::SdlTarget&>(o.renderer.target()).sprites();
    SDL_Texture* a = cache.Get("test_red", 100, 100);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(cache.Get("test_red", 104, 97), a);
    EXPECT_NE(cache.Get("test_red", 200, 200), a);
    // Three sizes were asked for but two pictures made: 104 × 97 falls in the same buckets as 100
    // × 100.
    EXPECT_EQ(cache.rasterisations(), 2);
    EXPECT_EQ(cache.Get("", 10, 10), nullptr);
    EXPECT_EQ(cache.Get("../escape", 10, 10), nullptr);
}

TEST(SpriteCache, ReadsThePictureSizeItCrops) {
    struct Case {
        const char* svg;
        double w, h;  // 0: none
    };
    // Width and height win over the viewBox, with or without px and in either kind of quotes.
    // Units such as % and in can't be used as pixels, so the viewBox decides, as it does when
    // there is no width; stroke-width must not be mistaken for one.
    const Case cases[] = {
        {R"(<svg xmlns="x" width="160" height="90" viewBox="0 0 16 9">)", 160, 90},
        {R"(<svg width='64px' height='32px'>)", 64, 32},
        {R"(<?xml version="1.0"?><svg viewBox="0,0,720,80" stroke-width="3">)", 720, 80},
        {R"(<svg width="50%" height="2in" viewBox="0 0 10 20">)", 10, 20},
        {R"(<svg>)", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.svg);
        auto size = wk::ArtLibrary::SvgSize(c.svg);
        if (c.w == 0) {
            EXPECT_FALSE(size);
            continue;
        }
        ASSERT_TRUE(size);
        EXPECT_DOUBLE_EQ(size->first, c.w);
        EXPECT_DOUBLE_EQ(size->second, c.h);
    }
}

}  // namespace
