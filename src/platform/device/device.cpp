/*
 * Answers questions about the screen, platform and language, and passes resolution, quit and
 * open-address requests on. Screen queries try the override first, then what the window or SDL
 * reports, then the fallback values. ThisThread gives each thread its own Device, so settings made
 * through it on one thread do not show on another.
 */
#include "platform/device/device.h"

#include <SDL.h>

#include <cstdlib>
#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

#include "platform/core/log.h"
#include "platform/device/open_address.h"

namespace wk {
namespace {
bool VideoUp() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}
}  // namespace

Device& Device::ThisThread() {
    thread_local Device device;
    return device;
}

// After SetResolution(1920, 1080) this gives 1920x1080; once NoteWindowSize(1904, 1001) arrives,
// the reported size wins until the next SetResolution.
Device::Size Device::Screen() const {
    if (override_) return {override_->width, override_->height};
    if (windowSize_) return *windowSize_;
    if (resolution_) return *resolution_;
    if (SDL_DisplayMode mode; VideoUp() && SDL_GetCurrentDisplayMode(0, &mode) == 0)
        return {mode.w, mode.h};
    return {fallback_.width, fallback_.height};
}

int Device::ScreenWidth() const {
    return Screen().w;
}
int Device::ScreenHeight() const {
    return Screen().h;
}

float Device::Dpi() const {
    if (override_) return override_->dpi;
    // Many drivers (the dummy one among them) cannot tell; the fallback stands in.
    if (float ddpi = 0; VideoUp() && SDL_GetDisplayDPI(0, &ddpi, nullptr, nullptr) == 0 && ddpi > 0)
        return ddpi;
    return fallback_.dpi;
}

// Asks for the desktop mode, not the current one, so a fullscreen mode change or a set resolution
// does not alter the answer.
int Device::NativeWidth() const {
    if (override_) return override_->nativeWidth;
    if (SDL_DisplayMode mode; VideoUp() && SDL_GetDesktopDisplayMode(0, &mode) == 0) return mode.w;
    return fallback_.nativeWidth;
}

int Device::NativeHeight() const {
    if (override_) return override_->nativeHeight;
    if (SDL_DisplayMode mode; VideoUp() && SDL_GetDesktopDisplayMode(0, &mode) == 0) return mode.h;
    return fallback_.nativeHeight;
}

void Device::SetResolution(int width, int height, bool fullscreen) {
    // A refused size changes nothing: the old resolution stays and the handler is not called.
    if (width <= 0 || height <= 0) {
        Log::Write("SetResolution refused: " + std::to_string(width) + "x" +
                   std::to_string(height));
        return;
    }
    resolution_ = Size{width, height};
    fullscreen_ = fullscreen;
    // The window now has the new size, whatever the renderer reported before.
    windowSize_.reset();
    // Called last, so a handler that reads Screen() already sees the new size unless an override
    // is set.
    if (resolutionHandler_) resolutionHandler_(width, height, fullscreen);
}

void Device::NoteWindowSize(int width, int height) {
    // An empty size is ignored and the last usable one is kept.
    if (width > 0 && height > 0) windowSize_ = Size{width, height};
}

// Android has to be tested before Linux, because Android toolchains define __linux__ as well.
Platform Device::GetPlatform() {
#if defined(__ANDROID__)
    return Platform::Android;
#elif defined(__EMSCRIPTEN__)
    return Platform::Web;
#elif defined(__linux__)
    return Platform::Linux;
#elif defined(_WIN32)
    return Platform::Windows;
#elif defined(__APPLE__)
#if TARGET_OS_IPHONE
    return Platform::IOS;
#else
    return Platform::MacOS;
#endif
#else
    return Platform::Other;
#endif
}

std::string_view Device::PlatformId() {
    switch (GetPlatform()) {
        case Platform::Linux:
            return "linux";
        case Platform::Windows:
            return "windows";
        case Platform::MacOS:
            return "macos";
        case Platform::Android:
            return "android";
        case Platform::IOS:
            return "ios";
        case Platform::Web:
            return "web";
        case Platform::Other:
            break;
    }
    return "unknown";
}

SystemLanguage Device::Language() const {
    return languageOverride_ ? *languageOverride_ : LanguageFromEnvironment();
}

std::string Device::Opener() const {
    if (!opener_.empty()) return opener_;
    const char* env = std::getenv("WAKEUP_OPENER");
    // A variable that is set but empty counts as not set.
    return (env && *env) ? env : "xdg-open";
}

bool Device::OpenAddress(std::string_view address) const {
    return OpenAddressWith(Opener(), address);
}

void Device::RequestQuit() {
    if (quitRequested_) return;
    // Set before the handler runs, so a handler that asks to quit again returns at once instead of
    // recursing.
    quitRequested_ = true;
    if (quitHandler_) quitHandler_();
}

}  // namespace wk
