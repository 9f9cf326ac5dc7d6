#include "platform/render/sprite_cache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/core/asset_folder.h"
#include "platform/core/log.h"

namespace wk {
namespace {
AssetFolder g_folder("art", ".svg", AssetFolder::Extras::Last);
}  // namespace

std::filesystem::path ArtLibrary::PathOf(const std::string& name) {
    return g_folder.PathOf(name);
}

void ArtLibrary::AddSearchDir(const std::filesystem::path& dir) {
    g_folder.AddSearchDir(dir);
}

void ArtLibrary::RemoveSearchDir(const std::filesystem::path& dir) {
    g_folder.RemoveSearchDir(dir);
}

SDL_Surface* ArtLibrary::Rasterise(const std::string& name, int w, int h) {
    auto path = PathOf(name);
    if (path.empty()) return nullptr;
    std::string text;
    {
        std::ifstream in(path, std::ios::binary);
        if (!in) return nullptr;
        std::stringstream buf;
        buf << in.rdbuf();
        text = buf.str();
    }
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
    SDL_RWclose(rw);
    if (!s) return nullptr;
    // The rasteriser scales uniformly to fit w×h and rounds the surface up, so the last column
    // or row is often only partly covered: stretched over the screen that shows as a seam along
    // full-bleed pictures (a sky). Crop it off.
    auto size = SvgSize(text);
    if (!size || size->first <= 0 || size->second <= 0) return s;
    double scale = std::min(w / size->first, h / size->second);
    auto keep = [](double extent, int have) {
        double whole = std::floor(extent + 0.01);
        return std::clamp(static_cast<int>(whole), 1, have);
    };
    int kw = keep(size->first * scale, s->w), kh = keep(size->second * scale, s->h);
    if (kw == s->w && kh == s->h) return s;
    SDL_Surface* cropped = SDL_CreateRGBSurfaceWithFormat(0, kw, kh, 32, s->format->format);
    if (!cropped) return s;
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
    SDL_Rect src{0, 0, kw, kh};
    SDL_BlitSurface(s, &src, cropped, nullptr);
    SDL_FreeSurface(s);
    return cropped;
}

std::optional<std::pair<double, double>> ArtLibrary::SvgSize(const std::string& svg) {
    // The picture's own size as the rasteriser reads it: width and height in pixels, else the
    // viewBox. Other units are rare in our art; without a size nothing is cropped.
    auto open = svg.find("<svg");
    if (open == std::string::npos) return std::nullopt;
    auto close = svg.find('>', open);
    std::string tag =
        svg.substr(open, close == std::string::npos ? std::string::npos : close - open);
    auto attr = [&](const std::string& key) -> std::optional<std::string> {
        std::regex re("\\s" + key + "\\s*=\\s*[\"']([^\"']*)[\"']");
        std::smatch m;
        if (!std::regex_search(tag, m, re)) return std::nullopt;
        return m[1].str();
    };
    auto pixels = [](const std::optional<std::string>& v) -> std::optional<double> {
        if (!v) return std::nullopt;
        std::smatch m;
        static const std::regex number("^\\s*([0-9]*\\.?[0-9]+)\\s*(px)?\\s*$");
        if (!std::regex_match(*v, m, number)) return std::nullopt;
        return std::stod(m[1].str());
    };
    auto w = pixels(attr("width")), h = pixels(attr("height"));
    if (w && h) return std::make_pair(*w, *h);
    if (auto box = attr("viewBox")) {
        std::istringstream in(std::regex_replace(*box, std::regex(","), " "));
        double x = 0, y = 0, bw = 0, bh = 0;
        if (in >> x >> y >> bw >> bh) return std::make_pair(bw, bh);
    }
    return std::nullopt;
}

int SpriteCache::Bucket(int px) {
    if (px <= 8) return 8;
    // Steps of 2^(1/4): at most ~19% more pixels than asked for.
    double steps = std::ceil(4.0 * std::log2(static_cast<double>(px)) - 1e-9);
    int size = static_cast<int>(std::ceil(std::exp2(steps / 4.0) - 1e-6));
    return std::clamp(std::max(size, px), 8, kMaxSize);
}

SpriteCache::~SpriteCache() {
    Clear();
}

void SpriteCache::Clear() {
    for (auto& [key, tex] : textures_)
        if (tex) SDL_DestroyTexture(tex);
    textures_.clear();
}

SDL_Texture* SpriteCache::Get(const std::string& name, int w, int h) {
    if (!renderer_ || name.empty()) return nullptr;
    if (missing_.count(name)) return nullptr;
    int bw = Bucket(std::max(w, 1)), bh = Bucket(std::max(h, 1));
    auto key = std::make_tuple(name, bw, bh);
    if (auto it = textures_.find(key); it != textures_.end()) return it->second;

    SDL_Surface* surface = ArtLibrary::Rasterise(name, bw, bh);
    if (!surface) {
        Log::Write("Sprite: no picture \"" + name + "\" (data/art/" + name + ".svg)" +
                   (ArtLibrary::PathOf(name).empty() ? "" : ": " + std::string(IMG_GetError())));
        missing_.insert(name);
        return nullptr;
    }
    ++rasterisations_;
    SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, surface);
    SDL_FreeSurface(surface);
    if (tex) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    textures_[key] = tex;
    return tex;
}

}  // namespace wk
