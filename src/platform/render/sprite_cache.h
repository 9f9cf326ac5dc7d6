#pragma once
// Pictures: data/art/<name>.svg, rasterised at the pixel size the screen needs. Sizes are rounded
// up to buckets about a fifth apart, so a sprite that grows or shrinks a little reuses its
// texture instead of being rasterised again every frame.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace wk {

class ArtLibrary {
  public:
    // data/art/<name>.svg, else the extra folders in the order added; empty when none.
    static std::filesystem::path PathOf(const std::string& name);
    // Fallback folders (test fixtures, tools). Thread-safe.
    static void AddSearchDir(const std::filesystem::path& dir);
    static void RemoveSearchDir(const std::filesystem::path& dir);
    // A picture rasterised to fit w×h pixels, keeping its proportions; null when missing.
    static SDL_Surface* Rasterise(const std::string& name, int w, int h);
    // The size an SVG document declares (width/height in pixels, else its viewBox).
    static std::optional<std::pair<double, double>> SvgSize(const std::string& svg);
};

class SpriteCache {
  public:
    static constexpr int kMaxSize = 4096;

    explicit SpriteCache(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    // The texture for `name` at about w×h pixels; null when the picture is missing (logged once).
    SDL_Texture* Get(const std::string& name, int w, int h);
    void Clear();

    // The size a request of `px` pixels is rasterised at.
    static int Bucket(int px);
    std::size_t textureCount() const { return textures_.size(); }
    int rasterisations() const { return rasterisations_; }

  private:
    SDL_Renderer* renderer_;
    std::map<std::tuple<std::string, int, int>, SDL_Texture*> textures_;
    std::set<std::string> missing_;
    int rasterisations_ = 0;
};

}  // namespace wk
