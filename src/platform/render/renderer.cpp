#include "platform/render/renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/particle_burst.h"
#include "platform/render/pose_source.h"
#include "platform/render/sprite_renderer.h"

namespace wk {
namespace {
// Larger than any screen many times over: a sprite or particle this size (a runaway scale, a
// camera zoomed in on a speck) is not drawn, and its size never overflows a pixel count.
constexpr float kMaxDrawPixels = 1 << 20;

Uint8 Byte(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}

template <class L, class P>
void AddTo(L& list, P* p, std::uint64_t& seq) {
    for (auto& r : list)
        if (r.item.get() == p) return;
    list.push_back({Handle<P>(p), seq++});
}

template <class T, class P>
void RemoveFrom(std::vector<T>& list, P* p) {
    std::erase_if(list, [p](const T& r) { return !r.item || r.item.get() == p; });
}
}  // namespace

Renderer::Renderer(Engine& engine) : engine_(engine) {
    UseNull(engine.screen().width, engine.screen().height);
}

Renderer::~Renderer() {
    ScreenHooks& s = engine_.screen();
    if (s.target == target_.get()) s.target = nullptr;
    for (auto& c : cameras_)
        if (s.levelView && s.levelView == static_cast<LevelView*>(c.item.get()))
            s.levelView = nullptr;
    sdlTarget_ = nullptr;
    target_.reset();
}

// ------------------------------------------------------------------ outputs

void Renderer::SetTarget(std::unique_ptr<RenderTarget> t, Output o) {
    sdlTarget_ = nullptr;
    target_ = std::move(t);
    output_ = o;
    sdlTarget_ = dynamic_cast<SdlTarget*>(target_.get());
    engine_.screen().target = target_.get();
    PublishSize();
}

bool Renderer::OpenWindow(const WindowOptions& options) {
    auto w = WindowTarget::Create(options);
    if (!w) return false;
    SetTarget(std::move(w), Output::Window);
    return true;
}

bool Renderer::OpenOffscreen(int width, int height) {
    auto s = SurfaceTarget::Create(width, height);
    if (!s) return false;
    SetTarget(std::move(s), Output::Offscreen);
    return true;
}

void Renderer::UseNull(int width, int height) {
    SetTarget(std::make_unique<NullTarget>(std::max(width, 1), std::max(height, 1)), Output::Null);
}

void Renderer::PublishSize() {
    ScreenHooks& s = engine_.screen();
    s.width = target_->width();
    s.height = target_->height();
    if (auto* w = dynamic_cast<WindowTarget*>(target_.get()))
        events_.SetOutput(s.width, s.height, w->pixelScaleX(), w->pixelScaleY());
    else
        events_.SetOutput(s.width, s.height, 1, 1);
}

SurfacePtr Renderer::ReadFrame() {
    if (output_ != Output::Offscreen) return nullptr;
    return sdlTarget_->ReadFrame();
}

bool Renderer::SavePng(const std::filesystem::path& file) {
    if (output_ == Output::Offscreen) {
        SurfacePtr frame = ReadFrame();
        return frame && wk::SavePng(frame.get(), file);
    }
    if (output_ == Output::Window) {
        capturePath_ = file;
        return true;
    }
    Log::Write("Renderer: nothing to save: the output is headless");
    return false;
}

// ------------------------------------------------------------------ registration

void Renderer::Add(Camera* c) {
    AddTo(cameras_, c, nextSeq_);
    RefreshLevelView();
}
void Renderer::Remove(Camera* c) {
    RemoveFrom(cameras_, c);
    if (engine_.screen().levelView == static_cast<LevelView*>(c))
        engine_.screen().levelView = nullptr;
    RefreshLevelView();
}
void Renderer::Add(SpriteRenderer* s) {
    AddTo(sprites_, s, nextSeq_);
}
void Renderer::Remove(SpriteRenderer* s) {
    RemoveFrom(sprites_, s);
}
void Renderer::Add(ParticleBurst* p) {
    AddTo(bursts_, p, nextSeq_);
}
void Renderer::Remove(ParticleBurst* p) {
    RemoveFrom(bursts_, p);
}

std::vector<Camera*> Renderer::Cameras() const {
    std::vector<const Registered<Camera>*> live;
    for (auto& c : cameras_)
        if (c.item && c.item->isActiveAndEnabled()) live.push_back(&c);
    std::stable_sort(live.begin(), live.end(),
                     [](auto* a, auto* b) { return a->item->depth < b->item->depth; });
    std::vector<Camera*> out;
    out.reserve(live.size());
    for (auto* c : live) out.push_back(c->item.get());
    return out;
}

Camera* Renderer::LevelCamera() const {
    // The first level camera in Cameras() order (by depth, ties as they joined), else the first
    // camera; found without building that list, as this runs twice a frame.
    Camera* first = nullptr;
    Camera* level = nullptr;
    for (auto& c : cameras_) {
        Camera* cam = c.item.get();
        if (!cam || !cam->isActiveAndEnabled()) continue;
        if (!first || cam->depth < first->depth) first = cam;
        if (cam->level && (!level || cam->depth < level->depth)) level = cam;
    }
    return level ? level : first;
}

void Renderer::RefreshLevelView() {
    ScreenHooks& s = engine_.screen();
    // Leave a view someone else published alone (tests, tools).
    bool ours = !s.levelView;
    for (auto& c : cameras_)
        ours = ours || (c.item && s.levelView == static_cast<LevelView*>(c.item.get()));
    if (ours) s.levelView = LevelCamera();
}

// ------------------------------------------------------------------ frame steps

void Renderer::PollEvents(Engine& engine) {
    if (output_ == Output::Window) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) events_.Handle(engine, e);
        // Read every frame rather than on size events alone: not every platform sends one
        // (going full screen at start does not on X11).
        if (sdlTarget_->UpdateSize()) PublishSize();
    }
    // Taps of this frame go through the camera that is the level camera now.
    RefreshLevelView();
}

void Renderer::Animate(Engine& engine, double gameDt, double realDt) {
    bool stopped = engine.time().timeScale <= 0;
    burstsWalked_.assign(bursts_.begin(), bursts_.end());
    for (auto& b : burstsWalked_) {
        ParticleBurst* p = b.item.get();
        if (!p || !p->isActiveAndEnabled()) continue;
        p->Advance(stopped && p->playWhileStopped ? realDt : gameDt);
    }
    burstsWalked_.clear();
}

void Renderer::Draw(Engine& engine, double stepAlpha) {
    RefreshLevelView();
    if (sdlTarget_) sdlTarget_->sprites().NextFrame();
    DrawFrame(engine, stepAlpha);
    if (!sdlTarget_) return;
    // Pictures seen for the first time were rasterised side by side in the background: once
    // they are all made the frame is drawn again, so it is never shown without them.
    for (int pass = 0; pass < kFirstSightPasses && sdlTarget_->sprites().TakeFirstSights() > 0;
         ++pass) {
        sdlTarget_->sprites().FinishFirstSights();
        DrawFrame(engine, stepAlpha);
    }
    if (!capturePath_.empty()) {
        SurfacePtr frame = sdlTarget_->ReadFrame();
        if (frame) wk::SavePng(frame.get(), capturePath_);
        capturePath_.clear();
    }
    sdlTarget_->Present();
}

void Renderer::DrawFrame(Engine& engine, double stepAlpha) {
    drawn_ = 0;
    if (sdlTarget_) {
        SDL_Renderer* r = sdlTarget_->sdl();
        // The whole output: GL renderers can keep the old viewport after a switch to full
        // screen that came without a size event.
        SDL_RenderSetViewport(r, nullptr);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        for (Camera* cam : Cameras()) DrawCamera(*cam, stepAlpha);
    }
    // Overlays are called for every output: the interface lays itself out there too.
    const auto& overlays = engine.screen().overlays;
    overlaysWalked_.assign(overlays.begin(), overlays.end());
    for (auto& [order, overlay] : overlaysWalked_) {
        bool still = std::any_of(overlays.begin(), overlays.end(),
                                 [o = overlay](const auto& e) { return e.second == o; });
        if (still) overlay->DrawOverlay(*target_);
    }
}

void Renderer::FillScreen(Color c) {
    SDL_Renderer* r = sdlTarget_->sdl();
    SDL_SetRenderDrawColor(r, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a));
    SDL_RenderClear(r);
}

void Renderer::DrawCamera(Camera& cam, double stepAlpha) {
    View view{PoseForDrawing(cam.gameObject(), stepAlpha, GetPoseSource(engine_)).position,
              cam.size, target_->width(), target_->height()};
    if (cam.clear == ClearMode::Sky) {
        FillScreen(cam.skyColor);
        if (!cam.skySprite.empty())
            if (SDL_Texture* t = target_->Sprite(cam.skySprite, view.width, view.height))
                SDL_RenderCopy(sdlTarget_->sdl(), t, nullptr, nullptr);
    }

    std::vector<Entry> entries;
    entries.reserve(sprites_.size() + bursts_.size());
    for (auto& s : sprites_) {
        SpriteRenderer* sr = s.item.get();
        if (!sr || !sr->isActiveAndEnabled() || !cam.cullingMask.Has(sr->gameObject().layer))
            continue;
        entries.push_back({sr->order, sr->gameObject().z, s.seq, sr, nullptr});
    }
    for (auto& b : bursts_) {
        ParticleBurst* p = b.item.get();
        if (!p || p->particles().empty() || !p->isActiveAndEnabled() ||
            !cam.cullingMask.Has(p->gameObject().layer))
            continue;
        entries.push_back({p->order, p->gameObject().z, b.seq, nullptr, p});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.order != b.order) return a.order < b.order;
        if (a.z != b.z) return a.z > b.z;  // farther first
        return a.seq < b.seq;
    });
    for (const Entry& e : entries) {
        if (e.sprite)
            DrawSprite(*e.sprite, view, stepAlpha);
        else
            DrawParticles(*e.burst, view);
    }
}

void Renderer::DrawSprite(SpriteRenderer& s, const View& v, double stepAlpha) {
    float a = s.color.a * s.alpha;
    if (a <= 0 || s.sprite.empty()) return;
    DrawnPose pose = PoseForDrawing(s.gameObject(), stepAlpha, GetPoseSource(engine_));
    float ppu = v.PixelsPerUnit();
    float w = std::fabs(s.size.x * pose.scale.x) * ppu;
    float h = std::fabs(s.size.y * pose.scale.y) * ppu;
    Vec2 c = v.ToScreen(pose.position);
    const float sw = static_cast<float>(v.width), sh = static_cast<float>(v.height);
    // Fitted to the view: the size only gives the proportions until the picture tells its own.
    Vec2 space{sw, sh};
    if (s.fit == PictureFit::Cover)  // from the object out to the farthest edge of the view
        space = {2 * std::max(c.x, sw - c.x), 2 * std::max(c.y, sh - c.y)};
    if (s.fit != PictureFit::Stretch) {
        Vec2 fitted = FitSize(s.fit, {std::fabs(s.size.x), std::fabs(s.size.y)}, space);
        w = fitted.x;
        h = fitted.y;
    }
    if (w < 0.5f || h < 0.5f || !(w <= kMaxDrawPixels && h <= kMaxDrawPixels)) return;
    float reach = 0.5f * std::sqrt(w * w + h * h);
    if (!(c.x + reach >= 0 && c.y + reach >= 0 && c.x - reach <= sw && c.y - reach <= sh)) return;
    SDL_Texture* tex =
        target_->Sprite(s.sprite, static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h)));
    if (!tex) return;
    int tw = 0, th = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
    if (s.fit != PictureFit::Stretch) {
        Vec2 fitted = FitSize(s.fit, {static_cast<float>(tw), static_cast<float>(th)}, space);
        w = fitted.x;
        h = fitted.y;
    }
    SDL_SetTextureColorMod(tex, Byte(s.color.r), Byte(s.color.g), Byte(s.color.b));
    SDL_SetTextureAlphaMod(tex, Byte(a));
    int flip = SDL_FLIP_NONE;
    if (s.flipX != (s.size.x * pose.scale.x < 0)) flip |= SDL_FLIP_HORIZONTAL;
    if (s.flipY != (s.size.y * pose.scale.y < 0)) flip |= SDL_FLIP_VERTICAL;
    SDL_FRect dst{c.x - w / 2, c.y - h / 2, w, h};
    CopyUpright(tex, tw, th, dst, pose.rotation, flip);
    ++drawn_;
}

void Renderer::CopyUpright(SDL_Texture* tex, int tw, int th, SDL_FRect dst, float rotation,
                           int flip) {
    SDL_Renderer* r = sdlTarget_->sdl();
    if (rotation != 0 || flip != SDL_FLIP_NONE) {
        // SDL turns clockwise on screen; world rotation is counter-clockwise with y up.
        SDL_RenderCopyExF(r, tex, nullptr, &dst, -rotation, nullptr,
                          static_cast<SDL_RendererFlip>(flip));
        return;
    }
    // Within a pixel of its texture's size, an upright sprite is copied pixel for pixel on
    // whole pixels: the software renderer then blends it straight in instead of stretching it
    // through a scratch surface first.
    if (std::fabs(dst.w - tw) <= 1 && std::fabs(dst.h - th) <= 1) {
        SDL_Rect at{static_cast<int>(std::lround(dst.x + (dst.w - tw) / 2)),
                    static_cast<int>(std::lround(dst.y + (dst.h - th) / 2)), tw, th};
        SDL_RenderCopy(r, tex, nullptr, &at);
        return;
    }
    SDL_RenderCopyF(r, tex, nullptr, &dst);
}

void Renderer::DrawParticles(ParticleBurst& p, const View& v) {
    SDL_Renderer* r = sdlTarget_->sdl();
    float ppu = v.PixelsPerUnit();
    const float w = static_cast<float>(v.width), h = static_cast<float>(v.height);
    for (const auto& part : p.particles()) {
        float t = ParticleBurst::Progress(part);
        Color col = Lerp(p.color, p.endColor, t);
        float px = Lerp(p.size, p.endSize, t) * ppu;
        if (col.a <= 0 || px < 0.5f || !(px <= kMaxDrawPixels)) continue;
        Vec2 c = v.ToScreen(part.position);
        if (!(c.x + px >= 0 && c.y + px >= 0 && c.x - px <= w && c.y - px <= h)) continue;
        SDL_FRect dst{c.x - px / 2, c.y - px / 2, px, px};
        SDL_Texture* tex = p.sprite.empty()
                               ? nullptr
                               : target_->Sprite(p.sprite, static_cast<int>(std::ceil(px)),
                                                 static_cast<int>(std::ceil(px)));
        if (tex) {
            SDL_SetTextureColorMod(tex, Byte(col.r), Byte(col.g), Byte(col.b));
            SDL_SetTextureAlphaMod(tex, Byte(col.a));
            SDL_RenderCopyF(r, tex, nullptr, &dst);
        } else if (p.sprite.empty()) {
            SDL_SetRenderDrawColor(r, Byte(col.r), Byte(col.g), Byte(col.b), Byte(col.a));
            SDL_RenderFillRectF(r, &dst);
        }
        ++drawn_;
    }
}

}  // namespace wk
