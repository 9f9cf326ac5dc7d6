// Pictures that cover a view or a rect keep their proportions on any window shape.
#include <gtest/gtest.h>

#include "platform/render/render_support.h"

namespace {

using json = nlohmann::json;
using rt::kGreen;
using rt::kRed;
using rt::Offscreen;
using rt::PixelAt;

struct Shape {
    int w, h;
};
const Shape kShapes[] = {{320, 90}, {90, 160}, {160, 90}};

// The green square's width along the middle row and height along the middle column.
std::pair<int, int> SquareSize(SDL_Surface* s) {
    int across = 0, down = 0;
    for (int x = 0; x < s->w; ++x) across += rt::Near(PixelAt(s, x, s->h / 2), kGreen, 60);
    for (int y = 0; y < s->h; ++y) down += rt::Near(PixelAt(s, s->w / 2, y), kGreen, 60);
    return {across, down};
}

// The square is 30/90 of the picture's height; covering scales the picture by the larger of
// the two ratios of output to picture.
int ExpectedSquare(int w, int h) {
    return static_cast<int>(30 * std::max(w / 160.0, h / 90.0));
}

TEST(Cover, BackdropFillsEveryWindowShapeKeepingItsProportions) {
    for (Shape shape : kShapes) {
        SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h));
        Offscreen o;
        o.renderer.OpenOffscreen(shape.w, shape.h);
        // The size says 16:9 at a tenth of the view: cover must ignore it.
        o.Load({rt::CameraJson(), rt::SpriteJson("Backdrop", "test_wide", {0, 0},
                                                 {{"size", {1.6, 0.9}}, {"fit", "cover"}})});
        auto frame = o.Shot();
        ASSERT_TRUE(frame);
        for (auto [x, y] : {std::pair{0, 0},
                            {shape.w - 1, 0},
                            {0, shape.h - 1},
                            {shape.w - 1, shape.h - 1},
                            {shape.w / 2, 0},
                            {0, shape.h / 2}})
            EXPECT_TRUE(rt::Near(PixelAt(frame.get(), x, y), kRed, 8)) << "at " << x << "," << y;
        auto [across, down] = SquareSize(frame.get());
        EXPECT_NEAR(across, down, 2);
        EXPECT_NEAR(across, ExpectedSquare(shape.w, shape.h), 3);
    }
}

TEST(Cover, BackdropAwayFromTheViewCentreStillCoversIt) {
    Offscreen o;
    o.renderer.OpenOffscreen(320, 90);
    o.Load({rt::CameraJson(), rt::SpriteJson("Backdrop", "test_wide", {5, 2}, {{"fit", "cover"}})});
    auto frame = o.Shot();
    ASSERT_TRUE(frame);
    for (auto [x, y] : {std::pair{0, 0}, {319, 0}, {0, 89}, {319, 89}})
        EXPECT_TRUE(rt::Near(PixelAt(frame.get(), x, y), kRed, 8)) << "at " << x << "," << y;
}

TEST(Cover, ImageCoversItsRectAndIsCroppedAtItsEdges) {
    for (Shape shape : kShapes) {
        SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h));
        Offscreen o;
        o.renderer.OpenOffscreen(shape.w, shape.h);
        // Canvas units are pixels here; the image fills the canvas but a 4-pixel border.
        json image = {{"name", "Backdrop"},
                      {"components",
                       {{{"type", "RectTransform"},
                         {"anchorMin", {0, 0}},
                         {"anchorMax", {1, 1}},
                         {"offsetMin", {4, 4}},
                         {"offsetMax", {-4, -4}}},
                        {{"type", "Image"}, {"sprite", "test_wide"}, {"fit", "cover"}}}}};
        json canvas = {{"name", "UI"},
                       {"components",
                        {{{"type", "Canvas"},
                          {"referenceWidth", shape.w},
                          {"referenceHeight", shape.h},
                          {"match", 0}}}},
                       {"children", {image}}};
        o.Load({rt::CameraJson(), canvas});
        auto frame = o.Shot();
        ASSERT_TRUE(frame);
        const int w = shape.w, h = shape.h;
        for (auto [x, y] : {std::pair{4, 4}, {w - 5, 4}, {4, h - 5}, {w - 5, h - 5}})
            EXPECT_TRUE(rt::Near(PixelAt(frame.get(), x, y), kRed, 8)) << "at " << x << "," << y;
        for (auto [x, y] : {std::pair{1, 1}, {w - 2, h / 2}, {w / 2, h - 2}})
            EXPECT_EQ(PixelAt(frame.get(), x, y), rt::kTestSky) << "cropped at " << x << "," << y;
        auto [across, down] = SquareSize(frame.get());
        EXPECT_NEAR(across, down, 2);
        EXPECT_NEAR(across, ExpectedSquare(w - 8, h - 8), 3);
    }
}

}  // namespace
