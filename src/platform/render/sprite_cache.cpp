#include "platform/render/sprite_cache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>
#include <utility>

#include "platform/core/asset_folder.h"
#include "platform/core/log.h"
#include "platform/render/picture_store.h"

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

SDL_Surface* ArtLibrary::Rasterise(const std::string& name, int w, int h, bool kept) {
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
    if (kept)
        if (SDL_Surface* s = PictureStore::Load(text, w, h)) return s;
    SDL_Surface* s = RasteriseText(text, w, h);
    if (kept && s) PictureStore::Store(text, w, h, s);
    return s;
}

SDL_Surface* ArtLibrary::RasteriseText(const std::string& text, int w, int h) {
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

SpriteCache::SpriteCache(SDL_Renderer* renderer, bool background)
    : renderer_(renderer), background_(background) {}

SpriteCache::~SpriteCache() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    for (auto& t : workers_) t.join();
    for (Job& j : finished_)
        if (j.surface) SDL_FreeSurface(j.surface);
    Clear();
}

std::size_t SpriteCache::textureCount() const {
    std::size_t n = 0;
    for (auto& [name, p] : pictures_) n += p.sizes.size();
    return n;
}

void SpriteCache::Clear() {
    for (auto& [name, p] : pictures_)
        for (Made& m : p.sizes)
            if (m.texture) SDL_DestroyTexture(m.texture);
    pictures_.clear();
    std::lock_guard lock(mutex_);
    for (const Job& j : queue_)
        if (j.firstSight) --firstSightsLeft_;
    queue_.clear();
    ++generation_;
}

void SpriteCache::NextFrame() {
    ++frame_;
}

void SpriteCache::FinishFirstSights() {
    {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return firstSightsLeft_ == 0; });
    }
    TakeFinished();
}

int SpriteCache::TakeFirstSights() {
    return std::exchange(firstSights_, 0);
}

void SpriteCache::Finish() {
    // Each picture is taken in as it comes, so no more than a few rasterised surfaces are held
    // at once beside their textures.
    for (;;) {
        TakeFinished();
        std::unique_lock lock(mutex_);
        auto idle = [this] { return queue_.empty() && busy_ == 0; };
        if (idle() && finished_.empty()) return;
        done_.wait(lock, [&] { return !finished_.empty() || idle(); });
    }
}

SDL_Texture* SpriteCache::Make(const std::string& name, SDL_Surface* surface, int w, int h) {
    ++rasterisations_;
    SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, surface);
    SDL_FreeSurface(surface);
    if (tex) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    Keep(pictures_[name], {w, h, tex, ++tick_});
    return tex;
}

void SpriteCache::Missing(const std::string& name) {
    Log::Write("Sprite: no picture \"" + name + "\" (data/art/" + name + ".svg)" +
               (ArtLibrary::PathOf(name).empty() ? "" : ": " + std::string(IMG_GetError())));
    missing_.insert(name);
}

void SpriteCache::Keep(Picture& p, Made m) {
    m.frame = frame_;
    if (background_) {
        // In a window a new size supersedes the ones not drawn since the frame before: a zoom
        // leaves no trail of megabyte textures behind it.
        std::erase_if(p.sizes, [this](const Made& old) {
            if (old.frame + 1 >= frame_) return false;
            if (old.texture) SDL_DestroyTexture(old.texture);
            return true;
        });
    }
    p.sizes.push_back(m);
    if (p.sizes.size() <= kSizesPerPicture) return;
    auto oldest = std::min_element(p.sizes.begin(), p.sizes.end(),
                                   [](const Made& a, const Made& b) { return a.used < b.used; });
    if (oldest->texture) SDL_DestroyTexture(oldest->texture);
    p.sizes.erase(oldest);
}

void SpriteCache::TakeFinished() {
    std::vector<Job> jobs;
    {
        std::lock_guard lock(mutex_);
        if (finished_.empty()) return;
        jobs.swap(finished_);
    }
    for (Job& j : jobs) {
        if (j.generation != generation_) {
            if (j.surface) SDL_FreeSurface(j.surface);
            continue;
        }
        pictures_[j.name].pending = false;
        if (j.surface)
            Make(j.name, j.surface, j.w, j.h);
        else
            Missing(j.name);
    }
}

void SpriteCache::Queue(const std::string& name, int w, int h, bool firstSight) {
    {
        std::lock_guard lock(mutex_);
        Job job{name, w, h, generation_, firstSight};
        if (firstSight) {
            ++firstSightsLeft_;
            queue_.push_front(std::move(job));
        } else {
            queue_.push_back(std::move(job));
        }
        if (workers_.empty()) {
            const int n = std::clamp(static_cast<int>(std::thread::hardware_concurrency()) - 1, 1,
                                     kMaxWorkers);
            for (int i = 0; i < n; ++i) workers_.emplace_back([this] { Work(); });
        }
    }
    wake_.notify_one();
}

void SpriteCache::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) {
            SDL_TLSCleanup();  // SDL's error text for this thread, which SDL did not start
            return;
        }
        Job job = std::move(queue_.front());
        queue_.pop_front();
        ++busy_;
        lock.unlock();
        job.surface = ArtLibrary::Rasterise(job.name, job.w, job.h, job.firstSight);
        lock.lock();
        --busy_;
        if (job.firstSight) --firstSightsLeft_;
        finished_.push_back(std::move(job));
        done_.notify_all();
    }
}

SDL_Texture* SpriteCache::Get(const std::string& name, int w, int h) {
    if (!renderer_ || name.empty()) return nullptr;
    if (background_) TakeFinished();
    if (missing_.count(name)) return nullptr;
    w = std::clamp(w, 1, kMaxSize);
    h = std::clamp(h, 1, kMaxSize);
    const int bw = Bucket(w), bh = Bucket(h);
    Picture& p = pictures_[name];
    auto find = [&p](int fw, int fh) -> Made* {
        for (Made& m : p.sizes)
            if (m.w == fw && m.h == fh) return &m;
        return nullptr;
    };
    auto use = [this](Made& m) {
        m.used = ++tick_;
        m.frame = frame_;
        return m.texture;
    };

    if (background_) {
        // A size asked for frame after frame is made exactly: it is then copied pixel for
        // pixel instead of stretched every frame.
        if (w == p.askW && h == p.askH) {
            ++p.steady;
        } else {
            p.askW = w;
            p.askH = h;
            p.steady = 0;
        }
        if (Made* exact = find(w, h)) return use(*exact);
        if (p.steady >= kSteadyAsks && !p.pending) {
            p.pending = true;
            Queue(name, w, h);
        }
    }
    if (Made* bucket = find(bw, bh)) return use(*bucket);

    if (background_ && !p.sizes.empty()) {
        // A size up to twice the one asked for scales down well: use it as it is. Otherwise
        // the nearest size stands in while the right one is made.
        Made* cover = nullptr;
        Made* nearest = nullptr;
        auto distance = [&](const Made& m) {
            return std::fabs(std::log2(static_cast<double>(m.w) * m.h / (double(bw) * bh)));
        };
        for (Made& m : p.sizes) {
            if (m.w >= w && m.h >= h && m.w <= 2 * w && m.h <= 2 * h &&
                (!cover || m.w * m.h < cover->w * cover->h))
                cover = &m;
            if (!nearest || distance(m) < distance(*nearest)) nearest = &m;
        }
        if (!cover && !p.pending) {
            p.pending = true;
            Queue(name, bw, bh);
        }
        return use(cover ? *cover : *nearest);
    }

    if (background_) {
        // First sight: made at the size asked, beside the frame's other new pictures. The
        // renderer waits for them and draws the frame again before showing it.
        if (!p.pending) {
            p.pending = true;
            ++firstSights_;
            Queue(name, w, h, true);
        }
        return nullptr;
    }
    SDL_Surface* surface = ArtLibrary::Rasterise(name, bw, bh);
    if (!surface) {
        Missing(name);
        return nullptr;
    }
    return Make(name, surface, bw, bh);
}

}  // namespace wk
