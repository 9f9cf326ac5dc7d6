#pragma once
// A text label drawn with SDL_ttf inside its rect: wrapped to the rect's width (or not), aligned
// by one of nine anchors, optionally shrunk to fit (best fit) and given a drop shadow. Glyphs a
// font lacks come from the default family (see fonts.h). Rendered textures are cached by the
// toolkit, keyed by text, font, pixel size, colour and wrap width.
#include <string>

#include "platform/core/codec.h"
#include "platform/ui/fonts.h"
#include "platform/ui/graphic.h"

namespace wk {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Graphic {
  public:
    static void Describe(TypeBuilder<Text>& t);
    Text() { raycastTarget = false; }  // labels let presses through to what is under them

    std::string text;
    std::string font;     // "" (the default family), "Arial.ttf", or a file in fonts/
    float fontSize = 24;  // canvas units
    bool bold = false;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;  // break lines at the rect's width
    float lineSpacing = 1;
    bool bestFit = false;  // shrink (down to minSize) until the text fits the rect
    float minSize = 10;
    Color shadowColor{0, 0, 0, 0};   // alpha 0: no shadow
    Vec2 shadowOffset{1.5f, -1.5f};  // canvas units

    void SetText(std::string value) { text = std::move(value); }

    void Draw(UiDrawContext& ctx, const UiFrame& frame, float alpha) override;

    // The pixel size drawn at `pixelsPerUnit`, after best fit in a rect of `rectPx` pixels.
    int PixelSize(float pixelsPerUnit, Vec2 rectPx) const;
    fonts::TextStyle Style(int pixelSize) const;

  private:
    struct Fit {
        std::string key;
        int size = 0;
    };
    mutable Fit fit_;
};

}  // namespace wk

WK_ENUM_NAMES(wk::TextAnchor, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft",
              "MiddleCenter", "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight");
