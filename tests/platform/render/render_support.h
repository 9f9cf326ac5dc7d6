/*
 * Gives render tests a small offscreen renderer and ways to describe a scene and look at the
 * result. A test builds objects with CameraJson and SpriteJson, passes them to Offscreen::Load,
 * and gets a surface from Shot, which runs one engine frame before reading back. PixelAt turns a
 * spot on that surface into an Rgb, and Near compares it with an expected colour within a
 * tolerance. ScratchDir is separate: it holds files for the length of a test.
 */
#pragma once
// Offscreen frames for render tests: fixture pictures, a small output, pixels read back.
#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "platform/core/engine.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite_cache.h"
#include "support/search_dir.h"

namespace rt {

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};
inline std::ostream& operator<<(std::ostream& o, const Rgb& c) {
    return o << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}
inline bool Near(Rgb a, Rgb b, int tolerance = 4) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// The pitch counts bytes per row and may include padding, so rows are not found by width.
// Coordinates are not checked; the caller keeps them inside the surface.
inline Rgb PixelAt(SDL_Surface* s, int x, int y) {
    Uint32 p = 0;
    const Uint8* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    std::memcpy(&p, row + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
    Uint8 r, g, b;
    SDL_GetRGB(p, s->format, &r, &g, &b);
    return {r, g, b};
}

inline constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};

// 160×90 pixels; a camera of size 4.5 at the origin makes 10 pixels a world unit, with world x
// from -8 to 8 and y from -4.5 to 4.5.
struct Offscreen {
    // Declared before engine, so the fixture folder is set up before the engine is built and
    // released after it is gone.
    testsupport::ScopedSearchDir<wk::ArtLibrary> artDir{WAKEUP_TEST_DIR "/fixtures/art"};
    wk::Engine engine;
    wk::Renderer& renderer;
    Offscreen() : renderer(engine.Service<wk::Renderer>()) { renderer.OpenOffscreen(160, 90); }
    void Load(const nlohmann::json& objects) {
        engine.LoadSceneFromJson("Test", {{"objects", objects}}, "Test.json");
    }
    wk::SurfacePtr Shot() {
        engine.Frame();
        return renderer.ReadFrame();
    }
    // The pixel where a world point lands with the standard camera.
    static int X(float worldX) { return static_cast<int>(80 + worldX * 10); }
    static int Y(float worldY) { return static_cast<int>(45 - worldY * 10); }
};

inline nlohmann::json CameraJson(const nlohmann::json& settings = nlohmann::json::object()) {
    nlohmann::json cam = {{"type", "Camera"}, {"size", 4.5}, {"skyColor", "#101010"}};
    if (settings.is_object()) cam.update(settings);
    return {{"name", "Camera"}, {"components", {cam}}};
}

inline nlohmann::json SpriteJson(const std::string& name, const std::string& sprite, wk::Vec2 at,
                                 const nlohmann::json& settings = nlohmann::json::object(),
                                 const nlohmann::json& object = nlohmann::json::object()) {
    nlohmann::json s = {{"type", "SpriteRenderer"}, {"sprite", sprite}, {"size", {2, 2}}};
    if (settings.is_object()) s.update(settings);
    nlohmann::json o = {{"name", name}, {"position", {at.x, at.y}}, {"components", {s}}};
    // Keys are replaced whole, so an object that brings its own "components" loses the sprite
    // built here.
    if (object.is_object()) o.update(object);
    return o;
}

// The same grey as the default skyColor in CameraJson: hex 10 is 16.
inline constexpr Rgb kTestSky{16, 16, 16};

// A scratch folder of this test process (suites may run side by side), removed afterwards.
struct ScratchDir {
    std::filesystem::path path;
    explicit ScratchDir(const std::string& name)
        : path(std::filesystem::temp_directory_path() /
               ("wk_" + name + "_" + std::to_string(static_cast<long>(getpid())))) {
        std::filesystem::create_directories(path);
    }
    ~ScratchDir() {
        std::error_code ec;
        // The error_code form keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(path, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
};

}  // namespace rt
