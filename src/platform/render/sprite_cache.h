#pragma once
// Pictures: data/art/<name>.svg, rasterised at the pixel size the screen needs. Sizes are rounded
// up to buckets about a fifth apart, so a sprite that grows or shrinks a little reuses its
// texture instead of being rasterised again every frame.
//
// In a window the cache rasterises in the background: pictures seen for the first time are
// rasterised side by side on worker threads while the renderer waits (the frame that shows them
// must show them, see Renderer::Draw), and a new size of a picture already on screen is made on a
// worker thread while the nearest size it has is scaled to fit. A zoom then never waits for the
// rasteriser. A size that stays put is then made exactly, so it is copied pixel for pixel rather
// than stretched every frame (the software renderer's dearest work). Offscreen shots rasterise
// every size at once, so a shot is the same picture however fast the machine is.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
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
    // `kept`: taken from and left in the PictureStore (first sights of a window, which the
    // next start shows again). Thread-safe.
    static SDL_Surface* Rasterise(const std::string& name, int w, int h, bool kept = false);
    // The size an SVG document declares (width/height in pixels, else its viewBox).
    static std::optional<std::pair<double, double>> SvgSize(const std::string& svg);

  private:
    static SDL_Surface* RasteriseText(const std::string& svg, int w, int h);
};

class SpriteCache {
  public:
    static constexpr int kMaxSize = 4096;
    // Sizes of one picture kept at once; the least recently drawn goes first.
    static constexpr std::size_t kSizesPerPicture = 4;
    // In a window, a size asked this many times in a row is made exactly (in the background).
    static constexpr int kSteadyAsks = 8;
    static constexpr int kMaxWorkers = 4;

    explicit SpriteCache(SDL_Renderer* renderer, bool background = false);
    ~SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    // The texture for `name` at about w×h pixels; null when the picture is missing (logged once).
    // In the background mode it may be another size of the same picture for a few frames.
    SDL_Texture* Get(const std::string& name, int w, int h);
    void Clear();
    // Waits for the pictures being rasterised in the background and takes them in.
    void Finish();
    // The same for the pictures first seen, which a frame waits for; other sizes go on.
    void FinishFirstSights();
    // Pictures first asked for since the last call (in the background mode they are not drawn
    // until made).
    int TakeFirstSights();
    // A new frame begins (the window's renderer says so): sizes not drawn for a frame or more
    // give way to new ones.
    void NextFrame();

    // The size a request of `px` pixels is rasterised at.
    static int Bucket(int px);
    std::size_t textureCount() const;
    int rasterisations() const { return rasterisations_; }
    bool background() const { return background_; }

  private:
    struct Made {
        int w, h;
        SDL_Texture* texture;
        std::uint64_t used;
        std::uint64_t frame = 0;  // the last frame it was drawn in
    };
    struct Picture {
        std::vector<Made> sizes;
        bool pending = false;                // a size is being made in the background
        int askW = 0, askH = 0, steady = 0;  // the last size asked, and how many times since
    };
    struct Job {
        std::string name;
        int w, h;
        std::uint64_t generation;
        bool firstSight = false;  // a frame waits for it: ahead of the others
        SDL_Surface* surface = nullptr;
    };

    SDL_Texture* Make(const std::string& name, SDL_Surface* surface, int w, int h);
    void Missing(const std::string& name);
    void Keep(Picture& p, Made m);
    void TakeFinished();
    void Queue(const std::string& name, int w, int h, bool firstSight = false);
    void Work();

    SDL_Renderer* renderer_;
    const bool background_;
    std::map<std::string, Picture> pictures_;
    std::set<std::string> missing_;
    int rasterisations_ = 0;
    int firstSights_ = 0;
    std::uint64_t tick_ = 0;
    std::uint64_t frame_ = 0;

    // The worker: jobs in, rasterised surfaces out. Textures are made here on the caller's
    // thread, since SDL renderers belong to the thread that made them.
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<Job> queue_;
    std::vector<Job> finished_;
    int busy_ = 0;
    int firstSightsLeft_ = 0;       // queued or being made
    std::uint64_t generation_ = 0;  // Clear() disowns jobs already under way
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace wk
