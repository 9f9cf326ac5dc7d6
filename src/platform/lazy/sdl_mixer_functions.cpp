// SDL2_mixer: sound. Opened on first use (see lazy_library.h).
#include <SDL_mixer.h>

#include "platform/lazy/lazy_library.h"

namespace {

// A missing library's failure, told through SDL's error text, which the callers print.
template <class T>
T Failed(T value) {
    // The text is recorded through SDL, so it is kept only if SDL itself could be opened; value
    // comes back unchanged either way. T follows the argument, so Failed(nullptr) returns a null
    // pointer constant that converts to Mix_Chunk* or Mix_Music* alike.
    wk::lazy::SetSdlError(wk::lazy::SdlMixer());
    return value;
}

}  // namespace

// The fallback here is an expression with a side effect: it must be evaluated only when the call
// cannot be forwarded, or it would overwrite the error text of a working library. Starting calls
// such as Mix_PlayChannel fall back to -1, their error value, while queries such as Mix_Playing
// fall back to 0, which reads as silence.
#define WK_LAZY(ret, name, params, args, fallback) \
    WK_LAZY_FUNCTION(wk::lazy::SdlMixer(), ret, name, params, args, fallback)
// These entries have no fallback and so never pass through Failed, which means none of them asks
// for an error text.
#define WK_LAZY_VOID(name, params, args) \
    WK_LAZY_VOID_FUNCTION(wk::lazy::SdlMixer(), name, params, args)

extern "C" {
// clang-format off
WK_LAZY(int, Mix_AllocateChannels, (int numchans), (numchans), Failed(0))
WK_LAZY_VOID(Mix_CloseAudio, (), ())
WK_LAZY_VOID(Mix_FreeChunk, (Mix_Chunk* chunk), (chunk))
WK_LAZY(int, Mix_HaltChannel, (int channel), (channel), Failed(0))
WK_LAZY(Mix_Chunk*, Mix_LoadWAV, (const char* file), (file), Failed(nullptr))
WK_LAZY(int, Mix_OpenAudio, (int frequency, Uint16 format, int channels, int chunksize), (frequency, format, channels, chunksize), Failed(-1))
WK_LAZY_VOID(Mix_Pause, (int channel), (channel))
WK_LAZY(int, Mix_Paused, (int channel), (channel), Failed(0))
WK_LAZY(int, Mix_PlayChannel, (int channel, Mix_Chunk* chunk, int loops), (channel, chunk, loops), Failed(-1))
WK_LAZY(int, Mix_Playing, (int channel), (channel), Failed(0))
WK_LAZY_VOID(Mix_Resume, (int channel), (channel))
WK_LAZY(int, Mix_Volume, (int channel, int volume), (channel, volume), Failed(0))
// Music, streamed from its file rather than loaded whole.
WK_LAZY(int, Mix_FadeInMusic, (Mix_Music* music, int loops, int ms), (music, loops, ms), Failed(-1))
WK_LAZY(int, Mix_FadeOutMusic, (int ms), (ms), Failed(0))
WK_LAZY_VOID(Mix_FreeMusic, (Mix_Music* music), (music))
WK_LAZY(int, Mix_HaltMusic, (), (), Failed(0))
WK_LAZY(Mix_Music*, Mix_LoadMUS, (const char* file), (file), Failed(nullptr))
WK_LAZY(Mix_Music*, Mix_LoadMUS_RW, (SDL_RWops* src, int freesrc), (src, freesrc), Failed(nullptr))
WK_LAZY_VOID(Mix_PauseMusic, (), ())
WK_LAZY(int, Mix_PausedMusic, (), (), Failed(0))
WK_LAZY(int, Mix_PlayMusic, (Mix_Music* music, int loops), (music, loops), Failed(-1))
WK_LAZY(int, Mix_PlayingMusic, (), (), Failed(0))
WK_LAZY(int, Mix_QuerySpec, (int* frequency, Uint16* format, int* channels), (frequency, format, channels), Failed(0))
WK_LAZY_VOID(Mix_ResumeMusic, (), ())
WK_LAZY(int, Mix_VolumeMusic, (int volume), (volume), Failed(0))
// clang-format on

}  // extern "C"
