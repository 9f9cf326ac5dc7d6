// Draws a sample menu the way the game's screens are built (rounded panels, raised buttons,
// labels in several languages) and saves it as a picture to look at:
// <build>/ui-shots/sample_menu.png.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/fade_group.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "software_target.h"

namespace wk {
namespace {

// Splits 0xRRGGBB into channels from 0 to 1: 0xFF8A3D gives 255/255 = 1, 138/255 ≈ 0.54 and 61/255
// ≈ 0.24.
Color Hex(unsigned rgb, float a = 1) {
    return {((rgb >> 16) & 255) / 255.f, ((rgb >> 8) & 255) / 255.f, (rgb & 255) / 255.f, a};
}

// Builds the menu's parts under a given parent. The names passed in form the paths, such as
// "Menu/Panel/Play/Face", by which the test finds the parts again, so renaming one breaks those
// lookups.
struct MenuBuilder {
    Engine& engine;

    GameObject& Box(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
                    Color color, float radius) {
        GameObject& o = engine.CreateObject(name, &parent);
        auto* rt = o.AddComponent<RectTransform>();
        // Both anchors on one point, so the size given below is the box's own and does not stretch
        // with the parent.
        rt->SetAnchors(anchor, anchor);
        rt->SetAnchoredPosition(pos);
        rt->SetSizeDelta(size);
        auto* img = o.AddComponent<Image>();
        img->color = color;
        img->cornerRadius = radius;
        return o;
    }
    Text& Label(GameObject& parent, const std::string& text, float size, Color color, bool bold,
                bool shadow) {
        GameObject& o = engine.CreateObject("Label", &parent);
        // Fills the parent except for a small margin, so a label follows the size of its button or
        // ribbon.
        o.AddComponent<RectTransform>()->Stretch({8, 4}, {8, 4});
        auto* t = o.AddComponent<Text>();
        t->text = text;
        t->fontSize = size;
        t->color = color;
        t->bold = bold;
        t->alignment = TextAnchor::MiddleCenter;
        t->bestFit = true;
        // The text may shrink to half its size to fit, for instance from 26 to 13 on the language
        // buttons, where the words differ much in length.
        t->minSize = size * 0.5f;
        if (shadow) t->shadowColor = {0, 0, 0, 0.35f};
        return *t;
    }
    // A raised button: a darker base under the face; the face carries the button.
    Button& RaisedButton(GameObject& parent, const std::string& name, Vec2 pos, Vec2 size,
                         unsigned face, unsigned base, const std::string& text, float fontSize) {
        GameObject& root = engine.CreateObject(name, &parent);
        auto* rt = root.AddComponent<RectTransform>();
        rt->SetAnchoredPosition(pos);
        rt->SetSizeDelta(size);
        float radius = size.y * 0.28f;
        // Created before the face, so it is drawn under it, and 5 units lower, so a strip shows
        // along the bottom edge.
        Box(root, "Base", {0.5f, 0.5f}, {0, -5}, size, Hex(base), radius);
        GameObject& f = Box(root, "Face", {0.5f, 0.5f}, {0, 0}, size, Hex(face), radius);
        // A pale strip near the top of the face. For the 300 by 84 Play button the radius is
        // 23.52, so the strip is about 262 wide and 18 high.
        Box(f, "Shine", {0.5f, 1}, {0, -size.y * 0.16f}, {size.x - radius * 1.6f, size.y * 0.22f},
            {1, 1, 1, 0.22f}, size.y * 0.11f)
            .GetComponent<Image>()
            ->raycastTarget = false;
        Label(f, text, fontSize, {1, 1, 1, 1}, true, true);
        // The button sits on the face and not on the root, so a press scales the face with its
        // label and shine while the base stays as it is.
        auto* b = f.AddComponent<Button>();
        b->pressedScale = 0.95f;
        return *b;
    }
};

TEST(MenuPicture, SampleMenuLooksLikeAGameScreen) {
    Engine engine;
    testing::SoftwareTarget target(engine, 1280, 720);
    MenuBuilder m{engine};

    GameObject& ui = engine.CreateObject("Menu");
    // 1280 pixels for 1000 units makes 1.28 pixels to a unit. The 720 pixels of height are then
    // 562.5 units, which the 600-unit sky and dimming layer cover.
    ui.AddComponent<Canvas>()->SetReferenceWidth(1000);

    // The level behind the menu.
    GameObject& level = engine.CreateObject("Level", &ui);
    m.Box(level, "Sky", {0.5f, 0.5f}, {0, 0}, {1000, 600}, Hex(0x7FD3F5), 0);
    m.Box(level, "Sun", {0, 1}, {120, -110}, {120, 120}, Hex(0xFFE066), 60);
    m.Box(level, "Hill", {0.8f, 0}, {0, 40}, {520, 260}, Hex(0x8BD46E), 130);
    m.Box(level, "Ground", {0.5f, 0}, {0, 40}, {1000, 80}, Hex(0x6FBF4F), 0);
    // Made after the level and before the panel, so it darkens only what lies behind the menu.
    m.Box(ui, "Dim", {0.5f, 0.5f}, {0, 0}, {1000, 600}, {0.05f, 0.1f, 0.2f, 0.35f}, 0);

    m.Box(ui, "PanelShadow", {0.5f, 0.5f}, {0, -24}, {580, 470}, {0, 0, 0, 0.22f}, 34);
    GameObject& panel = m.Box(ui, "Panel", {0.5f, 0.5f}, {0, -16}, {580, 470}, Hex(0xFFF6E3), 34);
    GameObject& ribbon = m.Box(panel, "Ribbon", {0.5f, 1}, {0, 4}, {440, 84}, Hex(0xFF8A3D), 24);
    m.Label(ribbon, "Wake-Up Call", 46, {1, 1, 1, 1}, true, true);
    GameObject& stars = m.Box(panel, "Stars", {0.5f, 1}, {0, -82}, {200, 40}, Hex(0xF3E2C0), 20);
    m.Label(stars, "★ 42 / 90", 24, Hex(0x8A5A22), true, false);

    m.RaisedButton(panel, "Play", {0, 72}, {300, 84}, 0x4CC25E, 0x2E8B3E, "Play", 42);
    const char* languages[] = {"Русский", "中文", "한국어", "Tiếng Việt", "日本語", "Türkçe"};
    for (int i = 0; i < 6; ++i) {
        // Three columns and two rows: i % 3 - 1 is -1, 0 or 1, and i / 3 drops the fraction. For i
        // = 4 that gives x = 0 and y = -34 - 72 = -106.
        float x = (i % 3 - 1) * 175.f, y = -34.f - (i / 3) * 72.f;
        m.RaisedButton(panel, languages[i], {x, y}, {160, 56}, 0x4AA3F0, 0x2F77C0, languages[i],
                       26);
    }
    // A locked choice: its group takes presses away and fades it.
    GameObject& locked = engine.CreateObject("Locked", &panel);
    auto* lockedGroup = locked.AddComponent<FadeGroup>();
    lockedGroup->interactable = false;
    lockedGroup->alpha = 0.6f;
    m.RaisedButton(locked, "Deutsch", {0, -178}, {200, 50}, 0xF0A04A, 0xC07020, "Deutsch", 24);

    engine.Frame();  // buttons take up their looks
    target.DrawFrame({0, 0, 0, 255});
    ASSERT_TRUE(target.SavePng(std::string(WAKEUP_BINARY_DIR) + "/ui-shots/sample_menu.png"));

    // Dereferences each lookup without a check, so the path must name an object that has a
    // RectTransform and is laid out.
    auto centerOf = [&](const char* path) {
        Vec2 c = *engine.Find(path)->GetComponent<RectTransform>()->ScreenCenter();
        return std::pair<int, int>{static_cast<int>(c.x), static_cast<int>(c.y)};
    };
    // Compares channel by channel. The casts to int keep the differences signed, so abs sees a
    // true distance.
    auto near = [](SDL_Color p, unsigned rgb, int tol) {
        return std::abs(p.r - int((rgb >> 16) & 255)) <= tol &&
               std::abs(p.g - int((rgb >> 8) & 255)) <= tol &&
               std::abs(p.b - int(rgb & 255)) <= tol;
    };
    // The panel colour inside, the darker backdrop past its rounded corner.
    auto [px, py] = centerOf("Menu/Panel");
    // The panel reaches 290 * 1.28 ≈ 371 pixels left of its centre and the language buttons about
    // 326, so 345 falls on the bare strip between them.
    EXPECT_TRUE(near(target.Pixel(px - 345, py), 0xFFF6E3, 2));
    // The corner radius is 34 * 1.28 ≈ 43 pixels, so a point 2 pixels in and 6 up from the corner
    // lies outside the curve. A square corner would show the panel colour here.
    UiRect panelPx = *engine.Find("Menu/Panel")->GetComponent<RectTransform>()->ScreenRect();
    EXPECT_FALSE(
        near(target.Pixel(int(panelPx.x) + 2, int(panelPx.y + panelPx.h) - 6), 0xFFF6E3, 20));

    // Every button label drew white letters on its face.
    for (const char* path : {"Menu/Panel/Play/Face", "Menu/Panel/中文/Face",
                             "Menu/Panel/한국어/Face", "Menu/Panel/Tiếng Việt/Face"}) {
        UiRect r = *engine.Find(path)->GetComponent<RectTransform>()->ScreenRect();
        // The shine does not count as white: at 0.22 opacity over the face it stays far from
        // 0xFFFFFF, so only the letters pass the tolerance of 10.
        int white = 0;
        for (int y = int(r.y); y < int(r.y + r.h); ++y)
            for (int x = int(r.x); x < int(r.x + r.w); ++x)
                if (near(target.Pixel(x, y), 0xFFFFFF, 10)) ++white;
        EXPECT_GT(white, 80) << path;
    }
    // The locked button is drawn dimmed.
    UiRect lockedPx =
        *engine.Find("Menu/Panel/Locked/Deutsch/Face")->GetComponent<RectTransform>()->ScreenRect();
    // 20 pixels in at mid height, just past the rounded corner. At full opacity this point would
    // match the face colour.
    SDL_Color lockedFace = target.Pixel(int(lockedPx.x) + 20, int(lockedPx.y + lockedPx.h / 2));
    EXPECT_FALSE(near(lockedFace, 0xF0A04A, 12));

    // Held down, a button is drawn darker and a little smaller.
    auto [bx, by] = centerOf("Menu/Panel/Play/Face");
    UiRect playPx =
        *engine.Find("Menu/Panel/Play/Face")->GetComponent<RectTransform>()->ScreenRect();
    // At a pressed scale of 0.95 the 384-pixel face loses about 9.6 pixels on each side, so a
    // point 3 pixels inside the edge is no longer on it.
    int edgeX = int(playPx.x) + 3;
    // Left of the centred word and below the shine, so this samples the plain face. It has to be
    // read before the press redraws the picture.
    SDL_Color before = target.Pixel(bx - 100, by + 25), edgeBefore = target.Pixel(edgeX, by);
    // No release follows, so the button is still held when the next frame gives it its pressed
    // look. The pixels change only with the DrawFrame after that.
    engine.input().Push({PointerEvent::Kind::Down, {float(bx), float(by)}});
    engine.Frame();
    target.DrawFrame({0, 0, 0, 255});
    ASSERT_TRUE(
        target.SavePng(std::string(WAKEUP_BINARY_DIR) + "/ui-shots/sample_menu_pressed.png"));
    SDL_Color held = target.Pixel(bx - 100, by + 25);
    EXPECT_LT(held.g, before.g - 20);
    EXPECT_FALSE(near(target.Pixel(edgeX, by), 0x4CC25E, 12)) << "the edge moved in";
    (void)edgeBefore;
}

}  // namespace
}  // namespace wk
