#include "platform/render/sprite_cache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/core/log.h"
#include "platform/core/paths.h"

namespace wk {
namespace {
std::mutex g_mutex;
std::vector<std::filesystem::path> g_dirs;

bool ValidName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name[0] != '.';
}
}  // namespace

std::filesystem::path ArtLibrary::PathOf(const std::string& name) {
    if (!ValidName(name)) return {};
    std::vector<std::filesystem::path> dirs{paths::Assets() / "art"};
    {
        std::lock_guard lock(g_mutex);
        dirs.insert(dirs.end(), g_dirs.begin(), g_dirs.end());
    }
    for (auto& d : dirs) {
        auto p = d / (name + ".svg");
        std::error_code ec;
        if (std::filesystem::is_regular_file(p, ec)) return p;
    }
    return {};
}

void ArtLibrary::AddSearchDir(const std::filesystem::path& dir) {
    std::lock_guard lock(g_mutex);
    if (std::find(g_dirs.begin(), g_dirs.end(), dir) == g_dirs.end()) g_dirs.push_back(dir);
}

SDL_Surface* ArtLibrary::Rasterise(const std::string& name, int w, int h) {
    auto path = PathOf(name);
    if (path.empty()) return nullptr;
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) return nullptr;
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
    SDL_RWclose(rw);
    return s;
}

int SpriteCache::Bucket(int px) {
    if (px <= 8) return 8;
    // Steps of 2^(1/4): at most ~19% more pixels than asked for.
    double steps = std::ceil(4.0 * std::log2(static_cast<double>(px)) - 1e-9);
    int size = static_cast<int>(std::ceil(std::exp2(steps / 4.0) - 1e-6));
    return std::clamp(std::max(size, px), 8, kMaxSize);
}

SpriteCache::~SpriteCache() { Clear(); }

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
