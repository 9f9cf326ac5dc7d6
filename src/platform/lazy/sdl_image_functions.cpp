// SDL2_image: pictures in and out. Opened on first use (see lazy_library.h).
#include <SDL_image.h>

#include "platform/lazy/lazy_library.h"

namespace {

// A missing library's failure, told through SDL's error text, which the callers print.
template <class T>
T Failed(T value) {
    wk::lazy::SetSdlError(wk::lazy::SdlImage());
    return value;
}

}  // namespace

#define WK_LAZY(ret, name, params, args, fallback) \
    WK_LAZY_FUNCTION(wk::lazy::SdlImage(), ret, name, params, args, fallback)
#define WK_LAZY_VOID(name, params, args) \
    WK_LAZY_VOID_FUNCTION(wk::lazy::SdlImage(), name, params, args)

extern "C" {
// clang-format off
WK_LAZY(int, IMG_Init, (int flags), (flags), Failed(0))
WK_LAZY(SDL_Surface*, IMG_Load, (const char* file), (file), Failed(nullptr))
WK_LAZY(SDL_Surface*, IMG_LoadJPG_RW, (SDL_RWops* src), (src), Failed(nullptr))
WK_LAZY(SDL_Surface*, IMG_LoadPNG_RW, (SDL_RWops* src), (src), Failed(nullptr))
WK_LAZY(SDL_Surface*, IMG_LoadSizedSVG_RW, (SDL_RWops* src, int width, int height), (src, width, height), Failed(nullptr))
WK_LAZY(SDL_Surface*, IMG_LoadTyped_RW, (SDL_RWops* src, int freesrc, const char* type), (src, freesrc, type), Failed(nullptr))
WK_LAZY(int, IMG_SaveJPG, (SDL_Surface* surface, const char* file, int quality), (surface, file, quality), Failed(-1))
WK_LAZY(int, IMG_SavePNG, (SDL_Surface* surface, const char* file), (surface, file), Failed(-1))
// clang-format on

}  // extern "C"
