#pragma once
// Libraries a headless run never needs (the window, sound, pictures, fonts, network, desktop
// notifications) are opened on first use instead of at start-up: the game's calls land in
// functions of the same names, defined in the *_functions.cpp files beside this one, which
// forward through a pointer looked up once. Adding a function is one line in the library's table.
//
// A library that cannot be opened makes its functions return their failure value (a null
// pointer, -1, false), so the callers' own error paths run; its error functions return the
// reason, naming the library, which is also written to the log once.
#include <atomic>
#include <mutex>
#include <string>

namespace wk::lazy {

class Library {
  public:
    // `soname`: the name the dynamic loader looks for; `neededFor`: what it gives the game,
    // for the message when it is missing ("the window", "sound").
    Library(const char* soname, const char* neededFor) : soname_(soname), neededFor_(neededFor) {}
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // The address of `symbol`, opening the library on the first call; null when either is
    // missing. Thread-safe.
    void* Find(const char* symbol);
    // Opens the library now; false (and the reason in failure()) when it cannot be.
    bool Open();
    bool opened() const { return opened_.load(std::memory_order_acquire); }
    // Why the library or one of its functions is unusable; empty while nothing failed.
    const char* failure() const;
    const char* soname() const { return soname_; }

  private:
    void Fail(std::string why);

    const char* soname_;
    const char* neededFor_;
    std::once_flag once_;
    void* handle_ = nullptr;
    std::atomic<bool> opened_{false};
    mutable std::mutex failureMutex_;
    std::string failure_;
};

Library& Sdl();
Library& SdlImage();
Library& SdlTtf();
Library& SdlMixer();
Library& Curl();
Library& Dbus();

// Makes `lib`'s failure SDL's error text, where SDL itself is there: SDL_image, SDL_ttf and
// SDL_mixer report their errors through SDL_GetError.
void SetSdlError(const Library& lib);

// Text for an error function whose library is missing: its reason, or a plain note.
const char* FailureText(const Library& lib);

}  // namespace wk::lazy

// Defines `name` with the library's own signature; `fallback` is what it returns when the
// library or the function cannot be found. The pointer is looked up once (a function-local
// static is initialised once even when threads race to it).
#define WK_LAZY_FUNCTION(lib, ret, name, params, args, fallback)                       \
    ret name params {                                                                  \
        static const auto fn = reinterpret_cast<decltype(&::name)>((lib).Find(#name)); \
        if (!fn) return fallback;                                                      \
        return fn args;                                                                \
    }

#define WK_LAZY_VOID_FUNCTION(lib, name, params, args)                                 \
    void name params {                                                                 \
        static const auto fn = reinterpret_cast<decltype(&::name)>((lib).Find(#name)); \
        if (fn) fn args;                                                               \
    }
