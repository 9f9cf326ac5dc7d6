#pragma once
// Fonts and text layout (SDL_ttf). A font is a chain of faces: the one asked for, then the default
// family — DejaVu Sans (Latin with Vietnamese and Turkish, Cyrillic, Greek), then WenQuanYi
// Micro Hei (Chinese, Japanese, Korean). Each code point is drawn with the first face that has
// its glyph, so one label can mix scripts without boxes.
//
// Font names: "" or "Default" is the default family; "Arial.ttf" (the built-in resource) is
// Liberation Sans; these faces are the system's (Debian's font packages). Anything else is a file
// in the generated or source fonts/ folder. An unknown
// name logs one line and falls back to the default family.
//
// Layout and measuring need no renderer; everything here is safe to call from any thread (calls
// into SDL_ttf are serialised).
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Surface;

namespace wk::fonts {

enum class HAlign { Left, Center, Right };

struct TextStyle {
    std::string font;
    int pixelSize = 16;
    bool bold = false;
    float lineSpacing = 1;
    HAlign align = HAlign::Left;  // of the lines against each other
};

// A run of text drawn with one face, placed in the layout's box (pixels, top-left origin).
struct Piece {
    int face = 0;  // index into FaceChain(style)
    std::string utf8;
    int x = 0, y = 0, w = 0;
};

struct Layout {
    std::vector<Piece> pieces;
    std::vector<int> lineWidths;
    int width = 0, height = 0;
    int missingGlyphs = 0;  // code points no face of the chain has
    bool ok = false;        // false when no face could be opened
};

// Lines broken at spaces (and between CJK characters) to fit `wrapWidth` pixels; 0 = no wrapping.
// "\n" always breaks.
Layout LayoutText(std::string_view utf8, const TextStyle& style, int wrapWidth);
// The layout drawn in one colour (straight alpha, ARGB8888); null when there is nothing to draw.
// The caller frees it.
SDL_Surface* RenderLayout(const Layout& layout, const TextStyle& style, unsigned char r,
                          unsigned char g, unsigned char b);
SDL_Surface* RenderText(std::string_view utf8, const TextStyle& style, int wrapWidth,
                        unsigned char r = 255, unsigned char g = 255, unsigned char b = 255);

// The files of the chain, in fallback order (only those that exist).
std::vector<std::filesystem::path> FaceChain(const std::string& font, bool bold);

// Which face the fallback picks for each code point of `utf8` and whether that face has it.
struct GlyphChoice {
    char32_t codepoint = 0;
    std::filesystem::path file;
    bool provided = false;
};
std::vector<GlyphChoice> ChooseFaces(std::string_view utf8, const TextStyle& style);

std::u32string DecodeUtf8(std::string_view utf8);

}  // namespace wk::fonts
