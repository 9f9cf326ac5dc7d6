#pragma once
// What the game asks of the machine it runs on: the screen, the platform, the language, opening
// an address, and quitting. One per engine; ThisThread() is the default for the engine on the
// calling thread.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/device/language.h"

namespace wk {

enum class Platform { Linux, Windows, MacOS, Android, IOS, Web, Other };

struct ScreenMetrics {
    int width = 1280;
    int height = 720;
    float dpi = 96.f;
    int nativeWidth = 1280;  // the main display's own size
    int nativeHeight = 720;
};

class Device {
  public:
    static Device& ThisThread();

    // ---- screen
    // The size the game draws at: an override if set, else the window size the renderer last
    // reported, else the last resolution set, else the main display (when SDL video is up),
    // else the fallback.
    int ScreenWidth() const;
    int ScreenHeight() const;
    float Dpi() const;
    int NativeWidth() const;
    int NativeHeight() const;
    bool Fullscreen() const { return fullscreen_; }

    // Used when SDL video is not initialised (headless runs).
    void SetFallback(const ScreenMetrics& m) { fallback_ = m; }
    // Wins over every other source (tests, fixed-size headless runs); nullopt clears it.
    void SetOverride(std::optional<ScreenMetrics> m) { override_ = m; }

    // Non-positive sizes are refused with a log line. The values are recorded; the handler,
    // if any, makes them real (the renderer resizes its window and render target).
    void SetResolution(int width, int height, bool fullscreen);
    void SetResolutionHandler(std::function<void(int w, int h, bool fullscreen)> handler) {
        resolutionHandler_ = std::move(handler);
    }
    // The renderer reports the window's drawable size on creation and on every resize.
    void NoteWindowSize(int width, int height);

    // ---- platform
    static Platform GetPlatform();
    static std::string_view PlatformId();  // "linux", "windows", "macos", "android", "ios", "web"

    // ---- language
    SystemLanguage Language() const;
    void SetLanguageOverride(std::optional<SystemLanguage> lang) { languageOverride_ = lang; }

    // ---- opening an address
    // The opener is SetOpener's program, else $WAKEUP_OPENER, else xdg-open.
    bool OpenAddress(std::string_view address) const;
    void SetOpener(std::string program) { opener_ = std::move(program); }
    std::string Opener() const;

    // ---- quitting
    // Sets the flag the main loop reads; the handler runs on the first request only.
    void RequestQuit();
    bool QuitRequested() const { return quitRequested_; }
    void SetQuitHandler(std::function<void()> handler) { quitHandler_ = std::move(handler); }

  private:
    struct Size {
        int w, h;
    };
    Size Screen() const;

    ScreenMetrics fallback_;
    std::optional<ScreenMetrics> override_;
    std::optional<Size> windowSize_;
    std::optional<Size> resolution_;
    bool fullscreen_ = false;
    std::function<void(int, int, bool)> resolutionHandler_;
    std::optional<SystemLanguage> languageOverride_;
    std::string opener_;
    bool quitRequested_ = false;
    std::function<void()> quitHandler_;
};

}  // namespace wk
