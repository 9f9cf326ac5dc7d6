#pragma once
// The renderer: owns the output (none, an offscreen surface or a window), the cameras, sprites and
// particle bursts, and draws a frame in frame step 6: every enabled camera in ascending depth,
// then the screen's overlays (the interface), then the frame is shown. It also pumps the
// window's events in frame step 1 and advances particles in step 5.
//
// Made on first use (engine.Service<Renderer>()) with the null output of the screen's size, so
// headless runs have a target and a level view too; the window build and the shot command
// switch it to a real output.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/subsystem.h"
#include "platform/render/render_targets.h"
#include "platform/render/window_events.h"

struct SDL_Texture;
struct SDL_FRect;

namespace wk {

class Camera;
class Engine;
class GameObject;
class Overlay;
class ParticleBurst;
class SpriteRenderer;
struct View;

class Renderer : public Subsystem {
  public:
    enum class Output { Null, Offscreen, Window };

    explicit Renderer(Engine& engine);
    ~Renderer() override;

    // --- outputs (each replaces the one before; sprite textures are made again)
    bool OpenWindow(const WindowOptions& options);  // false (logged) without a display
    bool OpenOffscreen(int width, int height);
    void UseNull(int width, int height);
    Output output() const { return output_; }
    RenderTarget& target() { return *target_; }

    // The last frame drawn offscreen, as a new surface; null for the other outputs.
    SurfacePtr ReadFrame();
    // Offscreen: writes the last frame now. Window: writes the next frame before it is shown.
    bool SavePng(const std::filesystem::path& file);
    bool capturePending() const { return !capturePath_.empty(); }

    // --- what draws (components register themselves while enabled)
    void Add(Camera* c);
    void Remove(Camera* c);
    void Add(SpriteRenderer* s);
    void Remove(SpriteRenderer* s);
    void Add(ParticleBurst* p);
    void Remove(ParticleBurst* p);
    // Enabled cameras in drawing order.
    std::vector<Camera*> Cameras() const;
    // The camera taps go through: the first with "level" set, else the first to draw.
    Camera* LevelCamera() const;

    // Sprites and particles drawn by the last frame, over every camera.
    int drawnLastFrame() const { return drawn_; }

    // --- frame steps
    void PollEvents(Engine& engine) override;
    void Animate(Engine& engine, double gameDt, double realDt) override;
    void Draw(Engine& engine, double stepAlpha) override;

  private:
    struct Entry {
        int order;
        float z;
        std::uint64_t seq;
        SpriteRenderer* sprite;
        ParticleBurst* burst;
    };
    template <class T>
    struct Registered {
        Handle<T> item;
        std::uint64_t seq;
    };
    // Draws of one frame that may wait for its new pictures (each pass can meet more).
    static constexpr int kFirstSightPasses = 3;

    void SetTarget(std::unique_ptr<RenderTarget> t, Output o);
    void DrawFrame(Engine& engine, double stepAlpha);
    void PublishSize();
    void RefreshLevelView();
    void DrawCamera(Camera& cam, double stepAlpha);
    void DrawSprite(SpriteRenderer& s, const View& v, double stepAlpha);
    void DrawParticles(ParticleBurst& p, const View& v);
    void CopyUpright(SDL_Texture* tex, int tw, int th, SDL_FRect dst, float rotation, int flip);
    void FillScreen(Color c);

    Engine& engine_;
    std::unique_ptr<RenderTarget> target_;
    SdlTarget* sdlTarget_ = nullptr;  // target_ when it draws
    Output output_ = Output::Null;
    WindowEvents events_;
    std::vector<Registered<Camera>> cameras_;
    std::vector<Registered<SpriteRenderer>> sprites_;
    std::vector<Registered<ParticleBurst>> bursts_;
    // Copies walked in place of the lists above, which a burst or an overlay may change while it
    // runs; kept between frames so a frame allocates nothing for them.
    std::vector<Registered<ParticleBurst>> burstsWalked_;
    std::vector<std::pair<int, Overlay*>> overlaysWalked_;
    std::uint64_t nextSeq_ = 1;
    std::filesystem::path capturePath_;
    int drawn_ = 0;
};

}  // namespace wk
