/*
 * Builds small engines and checks cameras from three sides: converting points between pixels and
 * world units, which camera the screen offers as its level view while cameras are added, switched
 * off and destroyed, and how a culling mask in scene JSON becomes layer bits. The tests share no
 * engine, so cameras from one cannot affect another.
 */
#include "platform/render/camera.h"

#include <gtest/gtest.h>

#include "platform/render/render_support.h"

namespace {

TEST(Camera, MapsScreenAndWorldBothWays) {
    struct Case {
        int width, height;
        wk::Vec2 camera;
        // Half the visible height in world units. With 2.5 on 600 pixels a unit is 600 / 5 = 120
        // pixels, so screen (520, 180), 120 pixels right of and above the centre (400, 300), is
        // one unit each way from (-3, 0): (-2, 1).
        float size;
        wk::Vec2 screen, world;
    };
    const float hw = 5.f * 16 / 9;  // half width of a size-5 camera at 16:9
    const Case cases[] = {
        {1280, 720, {2, 1}, 5, {640, 360}, {2, 1}},
        {1280, 720, {2, 1}, 5, {0, 0}, {2 - hw, 6}},
        {1280, 720, {2, 1}, 5, {1280, 720}, {2 + hw, -4}},
        {1280, 720, {2, 1}, 5, {712, 504}, {3, -1}},  // 72 pixels a unit; y grows downwards
        {800, 600, {-3, 0}, 2.5f, {520, 180}, {-2, 1}},
        {800, 600, {-3, 0}, 2.5f, {0, 600}, {-3 - 2.5f * 4 / 3, -2.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " screen " << c.screen.x
                                        << "," << c.screen.y);
        wk::Engine engine;
        engine.Service<wk::Renderer>().UseNull(c.width, c.height);
        auto& obj = engine.CreateObject("Camera");
        obj.localPosition = c.camera;
        obj.AddComponent<wk::Camera>()->size = c.size;
        const wk::LevelView* view = engine.screen().levelView;
        ASSERT_NE(view, nullptr);
        wk::Vec2 w = view->ScreenToWorld(c.screen);
        EXPECT_NEAR(w.x, c.world.x, 1e-4);
        EXPECT_NEAR(w.y, c.world.y, 1e-4);
        wk::Vec2 s = view->WorldToScreen(c.world);
        // Looser than the world check: near 1280, neighbouring single-precision values are already
        // about 0.00012 apart.
        EXPECT_NEAR(s.x, c.screen.x, 1e-3);
        EXPECT_NEAR(s.y, c.screen.y, 1e-3);
    }
}

TEST(Camera, LevelViewIsTheFlaggedCameraElseTheFirstToDraw) {
    wk::Engine engine;
    auto make = [&](const char* name, int depth, bool level) {
        auto& o = engine.CreateObject(name);
        auto* c = o.AddComponent<wk::Camera>();
        c->depth = depth;
        c->level = level;
        return c;
    };
    auto* menu = make("Menu", 1, false);
    // No frame has run yet: a lone camera must be the view as soon as it is added.
    EXPECT_EQ(engine.screen().levelView, menu);
    auto* back = make("Back", 0, false);
    engine.Frame();
    EXPECT_EQ(engine.screen().levelView, back);
    auto* level = make("Level", 5, true);
    engine.Frame();  // the flag was set after the camera was enabled: read again each frame
    EXPECT_EQ(engine.screen().levelView, level);
    auto order = engine.Service<wk::Renderer>().Cameras();
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], back);
    EXPECT_EQ(order[2], level);

    // Switching off or destroying the current view must take effect without another Frame. The
    // next choice is again the lowest depth left: back at 0, then menu at 1.
    level->gameObject().SetActive(false);
    EXPECT_EQ(engine.screen().levelView, back);
    engine.Destroy(&back->gameObject());
    EXPECT_EQ(engine.screen().levelView, menu);
    engine.Destroy(&menu->gameObject());
    EXPECT_EQ(engine.screen().levelView, nullptr);
    // A camera destroyed while inactive leaves no dangling view either.
    engine.Destroy(&level->gameObject());
    engine.Frame();
    EXPECT_EQ(engine.screen().levelView, nullptr);
}

TEST(Camera, CullingMaskReadsNamesNumbersAndWords) {
    struct Case {
        nlohmann::json mask;
        std::uint32_t bits;
    };
    // Each array entry sets one bit, by layer name or by number: 3 sets bit 3 and "Water" bit 4,
    // together 0b11000. A bare string stands for a whole mask.
    const Case cases[] = {
        {{"Default", "Ignore Raycast"}, 0b101u},
        {{3, "Water"}, 0b11000u},
        {"everything", 0xFFFFFFFFu},
        {"nothing", 0u},
        {nlohmann::json::array(), 0u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask.dump());
        wk::Engine engine;
        engine.LoadSceneFromJson(
            "T",
            {{"objects",
              {{{"name", "C"}, {"components", {{{"type", "Camera"}, {"cullingMask", c.mask}}}}}}}},
            "T.json");
        EXPECT_EQ(engine.Find("C")->GetComponent<wk::Camera>()->CullingMask(), c.bits);
    }
    wk::Engine engine;
    // An unknown name, a number beyond the 32 bits, and a layer name outside an array must all be
    // refused.
    for (auto bad : {nlohmann::json{"Nowhere"}, nlohmann::json{40}, nlohmann::json("Default")}) {
        try {
            engine.LoadSceneFromJson(
                "T",
                {{"objects", {{{"components", {{{"type", "Camera"}, {"cullingMask", bad}}}}}}}},
                "T.json");
            ADD_FAILURE() << bad.dump();
        } catch (const wk::LoadError& e) {
            // Only the start of the path is compared, so the error may also point at an entry
            // inside the mask.
            EXPECT_EQ(e.jsonPath().rfind("/objects/0/components/0/cullingMask", 0), 0u) << e.what();
        }
    }
}

}  // namespace
