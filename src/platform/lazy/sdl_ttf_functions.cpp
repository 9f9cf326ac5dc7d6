// SDL2_ttf: fonts. Opened on first use (see lazy_library.h).
#include <SDL_ttf.h>

#include "platform/lazy/lazy_library.h"

namespace {

// A missing library's failure, told through SDL's error text, which the callers print.
template <class T>
T Failed(T value) {
    wk::lazy::SetSdlError(wk::lazy::SdlTtf());
    return value;
}

}  // namespace

#define WK_LAZY(ret, name, params, args, fallback) \
    WK_LAZY_FUNCTION(wk::lazy::SdlTtf(), ret, name, params, args, fallback)
#define WK_LAZY_VOID(name, params, args) \
    WK_LAZY_VOID_FUNCTION(wk::lazy::SdlTtf(), name, params, args)

extern "C" {
// clang-format off
WK_LAZY_VOID(TTF_CloseFont, (TTF_Font* font), (font))
WK_LAZY(int, TTF_FontAscent, (const TTF_Font* font), (font), Failed(0))
WK_LAZY(int, TTF_FontDescent, (const TTF_Font* font), (font), Failed(0))
WK_LAZY(int, TTF_FontLineSkip, (const TTF_Font* font), (font), Failed(0))
WK_LAZY(int, TTF_GlyphIsProvided32, (TTF_Font* font, Uint32 ch), (font, ch), Failed(0))
WK_LAZY(int, TTF_Init, (), (), Failed(-1))
WK_LAZY(TTF_Font*, TTF_OpenFontIndex, (const char* file, int ptsize, long index), (file, ptsize, index), Failed(nullptr))
WK_LAZY(SDL_Surface*, TTF_RenderUTF8_Blended, (TTF_Font* font, const char* text, SDL_Color fg), (font, text, fg), Failed(nullptr))
WK_LAZY_VOID(TTF_SetFontStyle, (TTF_Font* font, int style), (font, style))
WK_LAZY(int, TTF_SizeUTF8, (TTF_Font* font, const char* text, int* w, int* h), (font, text, w, h), Failed(-1))
WK_LAZY(int, TTF_WasInit, (), (), Failed(0))
// clang-format on

}  // extern "C"
