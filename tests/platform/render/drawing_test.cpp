/*
 * Checks what reaches the screen by loading small JSON scenes into an offscreen renderer and
 * comparing single pixels with the colours expected there. Offscreen::X and Offscreen::Y turn
 * world units into pixels, so a probe names the place in the world it looks at. Scenes with
 * several variants run from a table, with a fresh Offscreen per case so that nothing carries over.
 * Two tests read the renderer's count of drawn sprites or the log instead of relying on colour
 * alone. The pose test shares two globals with its hook, because the hook is a plain function
 * pointer and can't carry state.
 */
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/pose_source.h"
#include "platform/render/render_support.h"
#include "platform/render/sprite_renderer.h"

namespace {

using json = nlohmann::json;
using rt::kBlue;
using rt::kGreen;
using rt::kRed;
using rt::kTestSky;
using rt::Offscreen;
using rt::PixelAt;
using rt::Rgb;

// Red is on the Default layer and Green on Water, so each side of the picture tells which camera
// drew it and whether a later sky wiped it. With the sky camera at depth 1, the first camera's red
// is lost under purple and just the green it draws itself remains. At depth -1 the same sky is
// drawn first, and the first camera then covers it with its own sky and red.
TEST(Drawing, CamerasCullByLayerAndDrawInDepthOrder) {
    struct Case {
        const char* name;
        json second;  // settings of a second camera, null for none
        Rgb left, right, top;
    };
    // The same colour as the second camera's skyColor "#800080": 0x80 is 128.
    const Rgb kPurple{128, 0, 128};
    const Case cases[] = {
        {"one camera sees only Default", nullptr, kRed, kTestSky, kTestSky},
        {"a depth-only camera on top adds the Water layer",
         {{"clear", "depth"}, {"depth", 1}, {"cullingMask", {"Water"}}},
         kRed,
         kGreen,
         kTestSky},
        {"a sky camera on top wipes what the first drew",
         {{"clear", "sky"}, {"skyColor", "#800080"}, {"depth", 1}, {"cullingMask", {4}}},
         kPurple,
         kGreen,
         kPurple},
        {"a camera below draws first and is wiped by the sky of the one above",
         {{"clear", "sky"}, {"skyColor", "#800080"}, {"depth", -1}, {"cullingMask", "everything"}},
         kRed,
         kTestSky,
         kTestSky},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Offscreen o;
        // The first camera is limited to Default, so green can appear in a case through the second
        // camera alone.
        json objects = {rt::CameraJson({{"cullingMask", {"Default"}}}),
                        rt::SpriteJson("Red", "test_red", {-4, 0}),
                        rt::SpriteJson("Green", "test_green", {4, 0}, {}, {{"layer", "Water"}})};
        if (!c.second.is_null()) {
            json cam = rt::CameraJson(c.second);
            cam["name"] = "Second";
            objects.push_back(cam);
        }
        o.Load(objects);
        auto frame = o.Shot();
        ASSERT_TRUE(frame);
        EXPECT_EQ(PixelAt(frame.get(), Offscreen::X(-4), Offscreen::Y(0)), c.left);
        EXPECT_EQ(PixelAt(frame.get(), Offscreen::X(4), Offscreen::Y(0)), c.right);
        // Pixel (80, 2) is in the middle near the top edge, clear of both squares, so it shows
        // whose sky was drawn last.
        EXPECT_EQ(PixelAt(frame.get(), 80, 2), c.top);
    }
}

// Both sprites lie on the same spot, so the centre pixel shows whichever was drawn last. Blue is
// loaded first in every case, which makes red the later one when order and z tie. In "order beats
// distance" red has z 5 against blue's -5 and is farther away, yet its order of 1 puts it on top.
TEST(Drawing, SortingOrderThenDistanceThenEnableOrder) {
    struct Case {
        const char* name;
        json blue, red;  // sprite settings, object fields
        json blueObject, redObject;
        Rgb seen;
    };
    const Case cases[] = {
        {"higher order on top", {{"order", 1}}, {{"order", 0}}, {}, {}, kBlue},
        {"order beats distance", {{"order", 0}}, {{"order", 1}}, {{"z", -5}}, {{"z", 5}}, kRed},
        {"same order: nearer (smaller z) on top", {}, {}, {{"z", 1}}, {{"z", 0}}, kRed},
        {"same order and z: enabled later on top", {}, {}, {}, {}, kRed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Offscreen o;
        o.Load({rt::CameraJson(), rt::SpriteJson("Blue", "test_blue", {0, 0}, c.blue, c.blueObject),
                rt::SpriteJson("Red", "test_red", {0, 0}, c.red, c.redObject)});
        auto frame = o.Shot();
        EXPECT_EQ(PixelAt(frame.get(), 80, 45), c.seen);
    }
}

// The sprite spans x from -2 to 2 and y from 0 to 2, so the probes at x = -1 and x = +1 fall in
// the middle of each half. Half a turn swaps the colours just as a flip does, because the halves
// differ from left to right.
TEST(Drawing, SpritesTakeTheirObjectsPoseTintFlipAndSize) {
    // The halves picture: red on its left, blue on its right, 4 × 2 world units at (0, 1).
    struct Case {
        const char* name;
        json sprite, object;
        Rgb left, right;  // at x = -1 and x = +1, y = 1
    };
    // Half of 255 over a black sky is 127.5, hence 128. Rt::Near leaves room for the rounding of
    // the blend.
    const Rgb kDarkRed{128, 0, 0};
    const Case cases[] = {
        {"as drawn", {}, {}, kRed, kBlue},
        {"flipped", {{"flipX", true}}, {}, kBlue, kRed},
        {"negative scale flips too", {}, {{"scale", {-1, 1}}}, kBlue, kRed},
        {"half a turn", {}, {{"rotation", 180}}, kBlue, kRed},
        {"tinted", {{"color", {1, 1, 0, 1}}}, {}, kRed, Rgb{0, 0, 0}},
        {"half transparent over black", {{"alpha", 0.5}}, {}, kDarkRed, Rgb{0, 0, 128}},
        {"invisible", {{"alpha", 0}}, {}, Rgb{0, 0, 0}, Rgb{0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Offscreen o;
        json sprite = {{"size", {4, 2}}};
        // An empty {} in the table makes a null json, and update() throws on anything but an
        // object, so cases without sprite settings skip the merge.
        if (c.sprite.is_object()) sprite.update(c.sprite);
        o.Load({rt::CameraJson({{"skyColor", "#000000"}}),
                rt::SpriteJson("Halves", "test_halves", {0, 1}, sprite, c.object)});
        auto frame = o.Shot();
        EXPECT_TRUE(rt::Near(PixelAt(frame.get(), Offscreen::X(-1), Offscreen::Y(1)), c.left))
            << PixelAt(frame.get(), Offscreen::X(-1), Offscreen::Y(1));
        EXPECT_TRUE(rt::Near(PixelAt(frame.get(), Offscreen::X(1), Offscreen::Y(1)), c.right))
            << PixelAt(frame.get(), Offscreen::X(1), Offscreen::Y(1));
        // Nothing beyond the sprite's 4 × 2 units.
        EXPECT_EQ(PixelAt(frame.get(), Offscreen::X(0), Offscreen::Y(2.5f)), (Rgb{0, 0, 0}));
        // The sprite ends at x = 2 and y = 2, so this probe and the one before it are half a unit
        // outside.
        EXPECT_EQ(PixelAt(frame.get(), Offscreen::X(2.5f), Offscreen::Y(1)), (Rgb{0, 0, 0}));
    }
}

// The child's size of 0.5 is doubled by its parent's scale to one unit, and its order of 1 keeps
// it above the blue parent.
TEST(Drawing, ChildrenInactiveObjectsAndDisabledRenderers) {
    Offscreen o;
    json parent = rt::SpriteJson("Parent", "test_blue", {-4, 0});
    parent["rotation"] = 90;
    parent["scale"] = 2;
    // Local (1, 0) of a parent turned 90° and scaled 2 is 2 units above it.
    parent["children"] = {
        rt::SpriteJson("Child", "test_red", {1, 0}, {{"size", {0.5, 0.5}}, {"order", 1}})};
    o.Load({rt::CameraJson(), parent,
            rt::SpriteJson("Hidden", "test_green", {4, 0}, {}, {{"active", false}}),
            rt::SpriteJson("Off", "test_green", {4, 3}, {{"enabled", false}})});
    auto frame = o.Shot();
    EXPECT_EQ(PixelAt(frame.get(), Offscreen::X(-4), Offscreen::Y(2)), kRed);
    EXPECT_EQ(PixelAt(frame.get(), Offscreen::X(-4), Offscreen::Y(-1)), kBlue);
    EXPECT_EQ(PixelAt(frame.get(), Offscreen::X(4), Offscreen::Y(0)), kTestSky);
    EXPECT_EQ(PixelAt(frame.get(), Offscreen::X(4), Offscreen::Y(3)), kTestSky);

    // Switching an object on or off must show in the next shot without loading the scene again.
    o.engine.Find("Hidden")->SetActive(true);
    frame = o.Shot();
    EXPECT_EQ(PixelAt(frame.get(), Offscreen::X(4), Offscreen::Y(0)), kGreen);
    // The probe is at the child's place: switching off the parent must hide its children too.
    o.engine.Find("Parent")->SetActive(false);
    frame = o.Shot();
    EXPECT_EQ(PixelAt(frame.get(), Offscreen::X(-4), Offscreen::Y(2)), kTestSky);
}

// The four corner pixels prove that the sky picture reaches every edge of the 160 × 90 output, and
// the centre that world sprites are drawn over it.
TEST(Drawing, SkySpriteFillsTheScreenBehindTheWorld) {
    Offscreen o;
    o.Load(
        {rt::CameraJson({{"skySprite", "test_sky"}}), rt::SpriteJson("Red", "test_red", {0, 0})});
    auto frame = o.Shot();
    for (auto [x, y] : {std::pair{0, 0}, {159, 0}, {0, 89}, {159, 89}})
        EXPECT_EQ(PixelAt(frame.get(), x, y), (Rgb{128, 0, 128})) << x << "," << y;
    EXPECT_EQ(PixelAt(frame.get(), 80, 45), kRed);
}

TEST(Drawing, SpritesTooBigForAnyScreenAreNotDrawn) {
    Offscreen o;
    o.Load({rt::CameraJson(), rt::SpriteJson("Huge", "test_red", {0, 0})});
    o.Shot();
    // Shows that the sprite counts as drawn at its normal scale, so the 0 below can come from its
    // size alone.
    EXPECT_EQ(o.renderer.drawnLastFrame(), 1);
    o.engine.Find("Huge")->localScale = {1e30f, 1e30f};  // its pixel size would overflow an int
    o.Shot();
    // Converting a float beyond int's range to int is undefined in C++, so such a sprite has to be
    // dropped before its pixel size is converted.
    EXPECT_EQ(o.renderer.drawnLastFrame(), 0);
}

TEST(Drawing, MissingPictureIsLoggedOnceAndDrawsNothing) {
    // Declared before the Offscreen so that it captures the load and both shots, and outlives the
    // engine.
    wk::Log::Capture cap;
    Offscreen o;
    o.Load({rt::CameraJson(), rt::SpriteJson("Ghost", "no_such_picture", {0, 0})});
    // The first shot already needs the missing picture; the second must not add another line to
    // the log.
    o.Shot();
    auto frame = o.Shot();
    EXPECT_EQ(PixelAt(frame.get(), 80, 45), kTestSky);
    EXPECT_EQ(cap.Count("Sprite: no picture \"no_such_picture\" (data/art/no_such_picture.svg)"),
              1u);
}

// Bodies are drawn where the pose hook says, and their children follow.
bool g_hookSawAlpha = false;
// No fraction of a step is negative, so -1 would show that the hook never ran.
double g_hookAlpha = -1;
// Returning false leaves an object to its ordinary pose, which is how the Flag comes to follow its
// parent. For the Body it writes a position alpha × 4 units to the right: with alpha 0.5 that is
// -4 + 2 = -2. The local position serves as the world position here because the Body has no
// parent.
bool TestPoses(const wk::GameObject& obj, double alpha, wk::Vec2& position, float& rotation) {
    if (obj.name != "Body") return false;
    g_hookSawAlpha = true;
    g_hookAlpha = alpha;
    position = obj.localPosition + wk::Vec2{static_cast<float>(alpha) * 4, 0};
    rotation = 0;
    return true;
}

TEST(Drawing, PoseSourceHookPlacesBodiesBetweenSteps) {
    Offscreen o;
    json body = rt::SpriteJson("Body", "test_blue", {-4, 0});
    body["children"] = {rt::SpriteJson("Flag", "test_red", {0, 2}, {{"size", {1, 1}}})};
    o.Load({rt::CameraJson(), body});

    wk::SetPoseSource(o.engine, &TestPoses);
    {
        wk::Engine other;  // the hook is this engine's alone
        EXPECT_EQ(wk::GetPoseSource(other), nullptr);
    }
    // With a fixed step of 0.02 s, 0.03 s leaves 0.01 s over, and 0.01 / 0.02 gives the alpha of
    // 0.5 expected below.
    o.engine.Frame(0.03);  // one fixed step and half a step left over
    auto frame = o.renderer.ReadFrame();
    // Cleared before the last part of the test, which asks GetPoseSource for this engine's hook
    // again.
    wk::SetPoseSource(o.engine, nullptr);

    EXPECT_TRUE(g_hookSawAlpha);
    EXPECT_NEAR(g_hookAlpha, 0.5, 1e-6);
    // Drawn 2 units right of its transform, the child with it.
    EXPECT_EQ(PixelAt(frame.get(), Offscreen::X(-2), Offscreen::Y(0)), kBlue);
    EXPECT_EQ(PixelAt(frame.get(), Offscreen::X(-2), Offscreen::Y(2)), kRed);
    // Half a unit from the Body's transform but 2.5 from where it is drawn: blue here would mean
    // that the hook's position was ignored.
    EXPECT_EQ(PixelAt(frame.get(), Offscreen::X(-4.5f), Offscreen::Y(0)), kTestSky);

    // Without a hook the drawn pose is the transform, children included.
    auto& child = *o.engine.Find("Body/Flag");
    // The turn makes the parent's rotation matter: the Flag's local (0, 2) turned by 30° is about
    // (-1, 1.73), which puts it near (-5, 1.73) in the world.
    o.engine.Find("Body")->localRotation = 30;
    wk::DrawnPose p = wk::PoseForDrawing(child, 0.5, wk::GetPoseSource(o.engine));
    EXPECT_NEAR(p.position.x, child.Position().x, 1e-5);
    EXPECT_NEAR(p.position.y, child.Position().y, 1e-5);
    EXPECT_NEAR(p.rotation, child.Rotation(), 1e-5);
}

}  // namespace
