// SDL2: the window, the renderer, surfaces and events. Opened on first use (see lazy_library.h).
#include <SDL.h>

#include "platform/lazy/lazy_library.h"

namespace wk::lazy {

// Puts the reason why lib could not be used into SDL's own error text, so code that prints
// SDL_GetError() needs no second way to learn it. lib need not be SDL itself: the Failed helpers
// for pictures, sound and fonts pass their own library and then return the fallback value. With
// SDL2_mixer absent, for instance, the fallback of Mix_OpenAudio comes here with SdlMixer() and
// then yields -1, as a real failure would.
void SetSdlError(const Library& lib) {
    using SetError = int (*)(const char*, ...);
    // SDL_SetError takes a variable argument list, which the fixed params and args pairs below
    // cannot forward, so it is looked up by name and cast; the type must match SDL's declaration
    // exactly. When the lookup gives null nothing is recorded, and the SDL_GetError entry below
    // has the failure text of SDL itself as its fallback. The "%s" keeps a percent sign in the
    // failure text from being read as a conversion.
    if (auto set = reinterpret_cast<SetError>(Sdl().Find("SDL_SetError")))
        set("%s", FailureText(lib));
}

}  // namespace wk::lazy

// Fixes the library to SDL, so an entry below gives only the signature and the fallback. params
// and args are parenthesised so that their commas stay inside one macro argument, and args must
// repeat the names of params in the same order. The fallback has to be a value callers already
// treat as failure or as nothing there: nullptr for a pointer, -1 for a status, SDL_FALSE for
// SDL_SetHint, and 0 for SDL_PollEvent, so that a loop draining events ends at once.
#define WK_LAZY(ret, name, params, args, fallback) \
    WK_LAZY_FUNCTION(wk::lazy::Sdl(), ret, name, params, args, fallback)
// The same binding for functions that return nothing, hence no fallback. A caller gets no sign
// from these that SDL was missing. That matters for SDL_GetWindowSize and SDL_GetRGB, which answer
// through pointers: their entries name no values to store there, so give the variables a sensible
// value before the call.
#define WK_LAZY_VOID(name, params, args) WK_LAZY_VOID_FUNCTION(wk::lazy::Sdl(), name, params, args)

extern "C" {
// clang-format off
WK_LAZY(SDL_Surface*, SDL_ConvertSurfaceFormat, (SDL_Surface* src, Uint32 pixel_format, Uint32 flags), (src, pixel_format, flags), nullptr)
WK_LAZY(SDL_Surface*, SDL_CreateRGBSurfaceWithFormat, (Uint32 flags, int width, int height, int depth, Uint32 format), (flags, width, height, depth, format), nullptr)
WK_LAZY(SDL_Renderer*, SDL_CreateRenderer, (SDL_Window* window, int index, Uint32 flags), (window, index, flags), nullptr)
WK_LAZY(SDL_Renderer*, SDL_CreateSoftwareRenderer, (SDL_Surface* surface), (surface), nullptr)
WK_LAZY(SDL_Texture*, SDL_CreateTextureFromSurface, (SDL_Renderer* renderer, SDL_Surface* surface), (renderer, surface), nullptr)
WK_LAZY(SDL_Window*, SDL_CreateWindow, (const char* title, int x, int y, int w, int h, Uint32 flags), (title, x, y, w, h, flags), nullptr)
WK_LAZY_VOID(SDL_DestroyRenderer, (SDL_Renderer* renderer), (renderer))
WK_LAZY_VOID(SDL_DestroyTexture, (SDL_Texture* texture), (texture))
WK_LAZY_VOID(SDL_DestroyWindow, (SDL_Window* window), (window))
WK_LAZY(SDL_Surface*, SDL_DuplicateSurface, (SDL_Surface* surface), (surface), nullptr)
WK_LAZY(int, SDL_FillRect, (SDL_Surface* dst, const SDL_Rect* rect, Uint32 color), (dst, rect, color), -1)
WK_LAZY_VOID(SDL_FreeSurface, (SDL_Surface* surface), (surface))
WK_LAZY(const char*, SDL_GetCurrentAudioDriver, (), (), nullptr)
WK_LAZY(int, SDL_GetCurrentDisplayMode, (int displayIndex, SDL_DisplayMode* mode), (displayIndex, mode), -1)
WK_LAZY(const char*, SDL_GetCurrentVideoDriver, (), (), nullptr)
WK_LAZY(int, SDL_GetDesktopDisplayMode, (int displayIndex, SDL_DisplayMode* mode), (displayIndex, mode), -1)
WK_LAZY(int, SDL_GetDisplayDPI, (int displayIndex, float* ddpi, float* hdpi, float* vdpi), (displayIndex, ddpi, hdpi, vdpi), -1)
WK_LAZY(const char*, SDL_GetError, (), (), wk::lazy::FailureText(wk::lazy::Sdl()))
WK_LAZY(const char*, SDL_GetHint, (const char* name), (name), nullptr)
WK_LAZY(int, SDL_GetNumAudioDevices, (int iscapture), (iscapture), 0)
WK_LAZY_VOID(SDL_GetRGB, (Uint32 pixel, const SDL_PixelFormat* format, Uint8* r, Uint8* g, Uint8* b), (pixel, format, r, g, b))
WK_LAZY(int, SDL_GetRendererOutputSize, (SDL_Renderer* renderer, int* w, int* h), (renderer, w, h), -1)
WK_LAZY(int, SDL_GetWindowDisplayIndex, (SDL_Window* window), (window), -1)
WK_LAZY(Uint32, SDL_GetWindowFlags, (SDL_Window* window), (window), 0)
WK_LAZY_VOID(SDL_GetWindowSize, (SDL_Window* window, int* w, int* h), (window, w, h))
WK_LAZY(int, SDL_InitSubSystem, (Uint32 flags), (flags), -1)
WK_LAZY(int, SDL_LockSurface, (SDL_Surface* surface), (surface), -1)
WK_LAZY(Uint32, SDL_MapRGBA, (const SDL_PixelFormat* format, Uint8 r, Uint8 g, Uint8 b, Uint8 a), (format, r, g, b, a), 0)
WK_LAZY(int, SDL_PollEvent, (SDL_Event* event), (event), 0)
WK_LAZY(int, SDL_QueryTexture, (SDL_Texture* texture, Uint32* format, int* access, int* w, int* h), (texture, format, access, w, h), -1)
WK_LAZY_VOID(SDL_QuitSubSystem, (Uint32 flags), (flags))
WK_LAZY(SDL_RWops*, SDL_RWFromConstMem, (const void* mem, int size), (mem, size), nullptr)
WK_LAZY(int, SDL_RWclose, (SDL_RWops* context), (context), -1)
WK_LAZY(int, SDL_RenderClear, (SDL_Renderer* renderer), (renderer), -1)
WK_LAZY(int, SDL_RenderCopy, (SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* srcrect, const SDL_Rect* dstrect), (renderer, texture, srcrect, dstrect), -1)
WK_LAZY(int, SDL_RenderCopyExF, (SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* srcrect, const SDL_FRect* dstrect, const double angle, const SDL_FPoint* center, const SDL_RendererFlip flip), (renderer, texture, srcrect, dstrect, angle, center, flip), -1)
WK_LAZY(int, SDL_RenderCopyF, (SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* srcrect, const SDL_FRect* dstrect), (renderer, texture, srcrect, dstrect), -1)
WK_LAZY(int, SDL_RenderFillRect, (SDL_Renderer* renderer, const SDL_Rect* rect), (renderer, rect), -1)
WK_LAZY(int, SDL_RenderFillRectF, (SDL_Renderer* renderer, const SDL_FRect* rect), (renderer, rect), -1)
WK_LAZY(int, SDL_RenderFlush, (SDL_Renderer* renderer), (renderer), -1)
WK_LAZY_VOID(SDL_RenderPresent, (SDL_Renderer* renderer), (renderer))
WK_LAZY(int, SDL_RenderReadPixels, (SDL_Renderer* renderer, const SDL_Rect* rect, Uint32 format, void* pixels, int pitch), (renderer, rect, format, pixels, pitch), -1)
WK_LAZY(int, SDL_RenderSetViewport, (SDL_Renderer* renderer, const SDL_Rect* rect), (renderer, rect), -1)
WK_LAZY(SDL_bool, SDL_SetHint, (const char* name, const char* value), (name, value), SDL_FALSE)
WK_LAZY(int, SDL_SetRenderDrawBlendMode, (SDL_Renderer* renderer, SDL_BlendMode blendMode), (renderer, blendMode), -1)
WK_LAZY(int, SDL_SetRenderDrawColor, (SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a), (renderer, r, g, b, a), -1)
WK_LAZY(int, SDL_SetSurfaceBlendMode, (SDL_Surface* surface, SDL_BlendMode blendMode), (surface, blendMode), -1)
WK_LAZY(int, SDL_SetTextureAlphaMod, (SDL_Texture* texture, Uint8 alpha), (texture, alpha), -1)
WK_LAZY(int, SDL_SetTextureBlendMode, (SDL_Texture* texture, SDL_BlendMode blendMode), (texture, blendMode), -1)
WK_LAZY(int, SDL_SetTextureColorMod, (SDL_Texture* texture, Uint8 r, Uint8 g, Uint8 b), (texture, r, g, b), -1)
WK_LAZY(int, SDL_SetWindowFullscreen, (SDL_Window* window, Uint32 flags), (window, flags), -1)
WK_LAZY_VOID(SDL_SetWindowMinimumSize, (SDL_Window* window, int min_w, int min_h), (window, min_w, min_h))
WK_LAZY_VOID(SDL_TLSCleanup, (), ())
WK_LAZY_VOID(SDL_UnlockSurface, (SDL_Surface* surface), (surface))
WK_LAZY(int, SDL_UpperBlit, (SDL_Surface* src, const SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect), (src, srcrect, dst, dstrect), -1)
WK_LAZY(Uint32, SDL_WasInit, (Uint32 flags), (flags), 0)
WK_LAZY(char*, SDL_getenv, (const char* name), (name), nullptr)
// clang-format on

}  // extern "C"
