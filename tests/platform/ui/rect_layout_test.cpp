/*
 * Checks the arithmetic that turns anchors, pivot, offsets and parent transforms into rectangles,
 * and the screen size into a canvas scale. The tests build elements in code or from JSON, set
 * their layout values and compare the resulting rects with fixed numbers. Rects are read with no
 * frame run after the setters, so layout has to be up to date on demand. Canvas rects give the
 * lower-left corner with y up, while screen rects give the upper-left corner in pixels.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace wk {
namespace {

// Compares with a small tolerance because the rects come out of floating-point products of
// anchors, pivots and scales.
void ExpectRect(const UiRect& r, UiRect want, const std::string& what) {
    EXPECT_NEAR(r.x, want.x, 1e-3) << what;
    EXPECT_NEAR(r.y, want.y, 1e-3) << what;
    EXPECT_NEAR(r.w, want.w, 1e-3) << what;
    EXPECT_NEAR(r.h, want.h, 1e-3) << what;
}

// A 1000 × 600 canvas on a 1000 × 600 screen: one unit per pixel, y up from the bottom.
struct LayoutFixture : ::testing::Test {
    Engine engine;
    GameObject* canvasObj = nullptr;
    void SetUp() override {
        engine.screen().width = 1000;
        engine.screen().height = 600;
        canvasObj = &engine.CreateObject("Canvas");
        canvasObj->AddComponent<Canvas>();
    }
    // Without a parent the element goes straight under the canvas, so its anchors are fractions of
    // 1000 × 600.
    RectTransform& Element(const std::string& name, GameObject* parent = nullptr) {
        return *engine.CreateObject(name, parent ? parent : canvasObj)
                    .AddComponent<RectTransform>();
    }
};

TEST_F(LayoutFixture, AnchorsPivotAndOffsetsGiveTheRect) {
    struct Case {
        const char* what;
        Vec2 anchorMin, anchorMax, pivot, anchored, sizeDelta;
        UiRect want;
    };
    // The size is the anchor span times the parent's size, plus sizeDelta; the pivot point sits at
    // the pivot's place within the anchor span, plus the anchored offset. For the last row the
    // size is (1000 - 100, 600 - 100) = (900, 500) and the pivot point is (0 + 5, 600 - 5) = (5,
    // 595). Pivot (0, 1) is the upper-left corner, so the lower-left one is (5, 595 - 500) = (5,
    // 95).
    const Case cases[] = {
        {"centred default",
         {.5f, .5f},
         {.5f, .5f},
         {.5f, .5f},
         {0, 0},
         {100, 100},
         {450, 250, 100, 100}},
        {"moved from the centre",
         {.5f, .5f},
         {.5f, .5f},
         {.5f, .5f},
         {10, 20},
         {100, 100},
         {460, 270, 100, 100}},
        {"pivot lower-left",
         {.5f, .5f},
         {.5f, .5f},
         {0, 0},
         {0, 0},
         {200, 100},
         {500, 300, 200, 100}},
        {"lower-left corner", {0, 0}, {0, 0}, {0, 0}, {20, 30}, {100, 50}, {20, 30, 100, 50}},
        {"upper-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {80, 40}, {910, 550, 80, 40}},
        {"stretched, inset", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-40, -20}, {20, 10, 960, 580}},
        {"top strip", {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 60}, {0, 540, 1000, 60}},
        {"middle half",
         {.25f, .5f},
         {.75f, .5f},
         {.5f, .5f},
         {0, 0},
         {0, 100},
         {250, 250, 500, 100}},
        {"stretched, off-centre pivot",
         {0, 0},
         {1, 1},
         {0, 1},
         {5, -5},
         {-100, -100},
         {5, 95, 900, 500}},
    };
    for (const Case& c : cases) {
        // The elements pile up under one canvas, which is harmless because a rect does not depend
        // on its siblings.
        RectTransform& rt = Element(c.what);
        rt.SetAnchors(c.anchorMin, c.anchorMax);
        rt.SetPivot(c.pivot);
        rt.SetAnchoredPosition(c.anchored);
        rt.SetSizeDelta(c.sizeDelta);
        ExpectRect(*rt.CanvasRect(), c.want, c.what);
    }
}

TEST_F(LayoutFixture, OffsetsMoveOneCornerAndReadBack) {
    RectTransform& rt = Element("Panel");
    rt.SetAnchors({0, 0}, {1, 1});
    // With an off-centre pivot, moving one corner changes the size and the pivot's position by
    // different shares, so a setter that ignored the pivot would shift the other corner.
    rt.SetPivot({0.25f, 0.75f});
    rt.SetOffsetMin({10, 20});
    rt.SetOffsetMax({-30, -40});
    // Offsets are measured from the anchor corners: (0 + 10, 0 + 20) to (1000 - 30, 600 - 40) is
    // 960 × 540. sizeDelta is then offsetMax minus offsetMin, (-40, -60).
    ExpectRect(*rt.CanvasRect(), {10, 20, 960, 540}, "both corners");
    EXPECT_EQ(rt.offsetMin(), Vec2(10, 20));
    EXPECT_EQ(rt.offsetMax(), Vec2(-30, -40));
    EXPECT_EQ(rt.sizeDelta(), Vec2(-40, -60));

    // Moving the upper-right corner leaves the lower-left one in place.
    rt.SetOffsetMax({0, 0});
    ExpectRect(*rt.CanvasRect(), {10, 20, 990, 580}, "upper-right moved");
    EXPECT_EQ(rt.offsetMin(), Vec2(10, 20));
}

TEST_F(LayoutFixture, OffsetsInSceneDataApplyAfterTheOtherSettings) {
    // Keys arrive in alphabetical order; the offsets must still win over sizeDelta and pivot.
    auto doc =
        nlohmann::json::parse(R"({"objects": [{"name": "UI", "components": [{"type": "Canvas"}],
        "children": [{"name": "Bar", "components": [{"type": "RectTransform",
            "anchorMin": [0, 1], "anchorMax": [1, 1], "offsetMin": [10, -70], "offsetMax": [-10, -10],
            "pivot": [0.5, 1], "sizeDelta": [5, 5]}]}]}]})");
    engine.LoadSceneFromJson("Layout", doc, "layout.json");
    auto* bar = engine.Find("UI/Bar")->GetComponent<RectTransform>();
    // Both anchors lie on the top edge at y 600, so the corners are (10, 600 - 70) and (1000 - 10,
    // 600 - 10). Had sizeDelta won, the bar would be 1005 wide and 5 high.
    ExpectRect(*bar->CanvasRect(), {10, 530, 980, 60}, "from data");
}

TEST_F(LayoutFixture, ChildrenFollowTheParentRectAndItsTransform) {
    RectTransform& panel = Element("Panel");
    panel.SetAnchors({0, 0}, {0, 0});
    panel.SetPivot({0, 0});
    panel.SetAnchoredPosition({100, 100});
    panel.SetSizeDelta({400, 200});
    RectTransform& inner = Element("Inner", &panel.gameObject());
    inner.Stretch({10, 10}, {10, 10});
    ExpectRect(*inner.CanvasRect(), {110, 110, 380, 180}, "inset in parent");

    // The object transform adds on top: a move in parent units, a scale about the pivot.
    panel.gameObject().localPosition = {50, 0};
    ExpectRect(*inner.CanvasRect(), {160, 110, 380, 180}, "parent moved");
    panel.gameObject().localScale = {2, 2};
    // The panel's pivot is its lower-left corner, now at (150, 100). The inset of 10 doubles to
    // 20, which puts the inner corner at (170, 120), and 380 × 180 becomes 760 × 360.
    ExpectRect(*inner.CanvasRect(), {170, 120, 760, 360}, "parent scaled about its pivot");
    // A plain object without a rect fills its parent.
    GameObject& group = engine.CreateObject("Group", &inner.gameObject());
    RectTransform& leaf = Element("Leaf", &group);
    leaf.Stretch();
    ExpectRect(*leaf.CanvasRect(), *inner.CanvasRect(), "through a plain group");
}

TEST_F(LayoutFixture, CanvasScalesToTheScreen) {
    struct Case {
        int sw, sh;
        float refW, refH, match;
        float scale;
        Vec2 size;
    };
    const Case cases[] = {
        {1280, 720, 1000, 600, 0, 1.28f, {1000, 562.5f}},   // width kept
        {1280, 720, 1000, 600, 1, 1.2f, {1066.667f, 600}},  // height kept
        {1280, 720, 1000, 600, 0.5f, 1.239355f, {1032.796f, 580.948f}},
        {1000, 600, 900, 540, 0, 1.111111f, {900, 540}},
        {2400, 1080, 1000, 600, 0, 2.4f, {1000, 450}},  // a wide phone
    };
    Canvas& canvas = *canvasObj->GetComponent<Canvas>();
    for (const Case& c : cases) {
        // The canvas is asked for its scale right after the change, so it must read the current
        // screen size and not one stored earlier.
        engine.screen().width = c.sw;
        engine.screen().height = c.sh;
        canvas.SetReferenceResolution(c.refW, c.refH);
        canvas.SetMatch(c.match);
        // A match between 0 and 1 blends the two ratios by powers, not by a plain average: for
        // 1.28 and 1.2 at 0.5 the scale is sqrt(1.28 × 1.2) = 1.239355. The average, 1.24, would
        // fall outside this tolerance.
        EXPECT_NEAR(canvas.Scale(), c.scale, 1e-4) << c.sw << "x" << c.sh << " match " << c.match;
        EXPECT_NEAR(canvas.Size().x, c.size.x, 1e-2);
        EXPECT_NEAR(canvas.Size().y, c.size.y, 1e-2);
    }

    // Changing the reference width at run time keeps the reference aspect.
    canvas.SetReferenceResolution(1000, 600);
    canvas.SetReferenceWidth(900);
    EXPECT_FLOAT_EQ(canvas.referenceHeight(), 540);

    // Screen rects are in pixels from the top-left.
    engine.screen().width = 1280;
    engine.screen().height = 720;
    // Match 0 uses the width alone, and the reference is still 900 × 540 from above. The scale is
    // 1280 / 900 = 1.4222, which makes 90 × 45 units 128 × 64 pixels.
    canvas.SetMatch(0);
    RectTransform& corner = Element("Corner");
    corner.SetAnchors({0, 1}, {0, 1});
    corner.SetPivot({0, 1});
    corner.SetSizeDelta({90, 45});
    ExpectRect(*corner.ScreenRect(), {0, 0, 128, 64}, "top-left in pixels");
}

}  // namespace
}  // namespace wk
