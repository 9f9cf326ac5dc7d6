/*
 * Draws a label in its rect. Draw converts the font size to pixels, shrinking it to fit if asked,
 * gets a texture for the text from the UI system, and places it by the alignment, with the shadow
 * first so that it lies underneath. Size and wrap width are worked out in screen pixels, so text
 * is laid out for the resolution it is shown at and copied without scaling.
 */
#include "platform/ui/text.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/ui/canvas.h"
#include "platform/ui/ui_system.h"

namespace wk {
namespace {
Uint8 Byte(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255));
}
// The anchor's number is read as a cell in rows of three: the remainder picks the column and the
// quotient the row. Value 5 gives 1 across and 0.5 down, the right edge at mid height.
float HFactor(TextAnchor a) {
    return static_cast<float>(static_cast<int>(a) % 3) * 0.5f;
}
float VFactor(TextAnchor a) {
    return static_cast<float>(static_cast<int>(a) / 3) * 0.5f;
}
}  // namespace

void Text::Describe(TypeBuilder<Text>& t) {
    DescribeGraphic(t);
    t.Setting("text", &Text::text)
        .Setting("font", &Text::font)
        .Setting("fontSize", &Text::fontSize)
        .Setting("bold", &Text::bold)
        .Setting("alignment", &Text::alignment)
        .Setting("wrap", &Text::wrap)
        .Setting("lineSpacing", &Text::lineSpacing)
        .Setting("bestFit", &Text::bestFit)
        .Setting("minSize", &Text::minSize)
        .Setting("shadowColor", &Text::shadowColor)
        .Setting("shadowOffset", &Text::shadowOffset)
        .Op("SetText", &Text::SetText);
}

fonts::TextStyle Text::Style(int pixelSize) const {
    fonts::TextStyle s;
    s.font = font;
    s.pixelSize = pixelSize;
    s.bold = bold;
    s.lineSpacing = lineSpacing;
    // The same column number serves as HAlign, whose order Left, Center, Right must stay 0, 1, 2.
    s.align = static_cast<fonts::HAlign>(static_cast<int>(alignment) % 3);
    return s;
}

int Text::PixelSize(float pixelsPerUnit, Vec2 rectPx) const {
    // Font size 20 at 1.5 pixels per unit gives 30; the result is at least 1.
    int size = std::max(1, static_cast<int>(std::lround(fontSize * pixelsPerUnit)));
    if (!bestFit || text.empty()) return size;
    // The lower bound is kept at or below the full size, so a minSize above fontSize cannot turn
    // the search range round.
    int smallest = std::clamp(static_cast<int>(std::lround(minSize * pixelsPerUnit)), 1, size);
    int wrapW = wrap ? std::max(1, static_cast<int>(std::lround(rectPx.x))) : 0;
    std::string key = text + '\x1f' + font + (bold ? "b" : "r") + std::to_string(size) + ':' +
                      std::to_string(smallest) + ':' + std::to_string(wrapW) + ':' +
                      std::to_string(std::lround(rectPx.y)) + ':' +
                      std::to_string(std::lround(lineSpacing * 100));
    // The search below may lay the text out several times, so the last result is kept and reused
    // while its key matches.
    if (fit_.key == key) return fit_.size;
    auto fits = [&](int s) {
        fonts::Layout l = fonts::LayoutText(text, Style(s), wrapW);
        // The half pixel makes up for rounding: a rect 99.6 wide wraps at 100, and a line of 100
        // must still count as fitting.
        return l.width <= rectPx.x + 0.5f && l.height <= rectPx.y + 0.5f;
    };
    // The largest size that fits, by bisection; the smallest allowed when none does.
    int lo = smallest, hi = size;
    if (fits(hi)) {
        lo = hi;
    } else {
        while (lo < hi) {
            // Rounded up so that lo = mid makes progress; with 10 and 11, rounding down would give
            // 10 again for ever. For a range of 10 to 20 where 13 is the largest that fits, it
            // tries 15, 12, 13 and 14, then stops at 13.
            int mid = (lo + hi + 1) / 2;
            if (fits(mid))
                lo = mid;
            else
                hi = mid - 1;
        }
    }
    fit_ = {std::move(key), lo};
    return lo;
}

void Text::Draw(UiDrawContext& ctx, const UiFrame& frame, float alpha) {
    if (text.empty()) return;
    Color c = DrawColor(alpha);
    if (c.a <= 0.002f) return;
    UiRect px = ctx.canvas.CanvasToScreen(frame.CanvasRect());
    float k = ctx.scale * std::abs(frame.scale.y);
    int size = PixelSize(k, {px.w, px.h});
    int wrapW = wrap ? std::max(1, static_cast<int>(std::lround(px.w))) : 0;
    fonts::TextStyle style = Style(size);

    auto place = [&](const UiSystem::TextTexture& t, Vec2 offsetPx, Color mod) {
        // Whole pixels keep the glyphs sharp. Text larger than the rect makes the difference
        // negative, so centred text sticks out equally on both sides.
        float x = std::round(px.x + (px.w - t.w) * HFactor(alignment) + offsetPx.x);
        float y = std::round(px.y + (px.h - t.h) * VFactor(alignment) + offsetPx.y);
        SDL_SetTextureColorMod(t.texture, Byte(mod.r), Byte(mod.g), Byte(mod.b));
        SDL_SetTextureAlphaMod(t.texture, Byte(mod.a));
        SDL_FRect dst{x, y, static_cast<float>(t.w), static_cast<float>(t.h)};
        SDL_RenderCopyF(ctx.sdl, t.texture, nullptr, &dst);
    };
    if (shadowColor.a > 0) {
        auto shadow = ctx.ui.TextTextureFor(ctx.sdl, text, style, wrapW, shadowColor);
        if (shadow.texture)
            place(shadow, {shadowOffset.x * k, -shadowOffset.y * k},
                  {1, 1, 1, shadowColor.a * c.a});
    }
    // The colour is baked into the texture; tint and fades go through the texture's mods.
    auto main = ctx.ui.TextTextureFor(ctx.sdl, text, style, wrapW, color);
    // Taking c's red, green and blue here would apply the colour twice. Its alpha is right, as it
    // already combines the colour's opacity, the tint and the fade groups.
    if (main.texture) place(main, {}, {tint.r, tint.g, tint.b, c.a});
}

WK_COMPONENT(Text)

}  // namespace wk
