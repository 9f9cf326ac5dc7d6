/*
 * Routes pointer presses to buttons, draws canvases, and caches the textures for text and rounded
 * corners. Hit testing and drawing both go through Walk, so they agree on tree order, frames and
 * fade effects. OnPointer keeps a press in held_, pressed_ and overPressed_ from Down to Up, and
 * drawing reads them through IsHeld. The caches belong to one SDL_Renderer at a time: DrawCanvas,
 * TextTextureFor and CornerTexture call UseRenderer first, which empties them when the renderer
 * changes.
 */
#include "platform/ui/ui_system.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/render/render_target.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/fade_group.h"
#include "platform/ui/graphic.h"

namespace wk {
namespace {

// Visits `obj` and its active subtree in drawing order (parents before children, siblings in
// order). `visit(obj, frame, effect)` may adjust the frame its children inherit and returns false
// to skip the subtree.
template <class Visit>
void Walk(GameObject& obj, UiFrame frame, FadeGroup::Effect effect, Visit& visit) {
    // effect is passed by value, so a fade group's effect reaches its own subtree and not its
    // siblings.
    effect = FadeGroup::Apply(effect, obj);
    if (!visit(obj, frame, effect)) return;
    // Index loop: drawing never changes the tree, but a child may be destroyed mid-frame.
    for (std::size_t i = 0; i < obj.children().size(); ++i) {
        GameObject& child = *obj.children()[i];
        if (!child.Alive() || !child.activeInHierarchy()) continue;
        // visit may have changed frame by now, so children are laid out in the adjusted one.
        Walk(child, ChildFrame(frame, child), effect, visit);
    }
}

constexpr std::uint64_t kTextKeepFrames = 300;
constexpr std::size_t kTextCacheSoftLimit = 64;

}  // namespace

UiSystem::UiSystem(Engine& engine) : engine_(engine) {
    engine_.input().AddHandler(this, kPointerPriority);
}

UiSystem::~UiSystem() {
    engine_.input().RemoveHandler(this);
    // The renderer may already be gone; its textures die with it.
    DropTextures(false);
}

void UiSystem::AddCanvas(Canvas* c) {
    // Taking it out first prevents a duplicate and lets a changed sort order take effect on adding
    // again.
    RemoveCanvas(c);
    // Stops at the first greater order, so a canvas goes after its equals: adding 5 to 0, 5, 9
    // puts it third, and HitTest asks it before the older 5.
    auto at = std::find_if(canvases_.begin(), canvases_.end(),
                           [&](Canvas* x) { return x->sortOrder() > c->sortOrder(); });
    canvases_.insert(at, c);
}

void UiSystem::RemoveCanvas(Canvas* c) {
    std::erase(canvases_, c);
}

std::optional<UiSystem::Hit> UiSystem::HitTest(Vec2 screenPx) const {
    for (auto it = canvases_.rbegin(); it != canvases_.rend(); ++it) {
        Canvas* canvas = *it;
        GameObject& root = canvas->gameObject();
        if (!canvas->Alive() || !root.activeInHierarchy()) continue;
        Vec2 p = canvas->ScreenToCanvas(screenPx);
        GameObject* top = nullptr;
        auto visit = [&](GameObject& obj, UiFrame& frame, const FadeGroup::Effect& effect) {
            if (!effect.blocksRaycasts) return false;
            bool target = false;
            for (auto& c : obj.components()) {
                if (!c->Alive() || !c->enabled()) continue;
                if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->raycastTarget) target = true;
                if (dynamic_cast<Button*>(c.get())) target = true;
            }
            // Walk goes in drawing order, so a later match overwrites an earlier one and the last
            // left is the topmost.
            if (target && frame.CanvasRect().Contains(p)) top = &obj;
            return true;
        };
        Walk(root, canvas->RootFrame(), FadeGroup::Effect{}, visit);
        if (!top) continue;
        Hit hit{top, nullptr, canvas};
        // A label or icon inside a button resolves to that button; without one, hit.button stays
        // null but the hit still counts.
        for (GameObject* o = top; o; o = o->parent()) {
            if (auto* b = o->GetComponent<Button>(); b && b->enabled()) {
                hit.button = b;
                break;
            }
            if (o == &root) break;
        }
        return hit;
    }
    return std::nullopt;
}

bool UiSystem::OnPointer(const PointerEvent& e) {
    switch (e.kind) {
        case PointerEvent::Kind::Down: {
            auto hit = HitTest(e.screen);
            held_ = hit.has_value();
            pressed_ = nullptr;
            if (!hit) return false;
            // A press on anything but an interactable button is still taken, with pressed_ left
            // empty so that the Up clicks nothing.
            if (hit->button && hit->button->IsInteractable()) pressed_ = hit->button;
            overPressed_ = true;
            return true;
        }
        case PointerEvent::Kind::Move: {
            if (!held_) return false;
            if (Button* b = pressed_.get()) {
                auto hit = HitTest(e.screen);
                // Sliding off the button clears this and sliding back sets it, so the pressed look
                // follows the pointer.
                overPressed_ = hit && hit->button == b;
            }
            return true;
        }
        case PointerEvent::Kind::Up: {
            if (!held_) return false;
            held_ = false;
            Button* b = pressed_.get();
            // Cleared before Press, so that whatever the click runs finds no press in progress.
            pressed_ = nullptr;
            if (b) {
                auto hit = HitTest(e.screen);
                if (hit && hit->button == b) b->Press();
            }
            return true;
        }
    }
    return false;
}

bool UiSystem::IsHeld(const Button& b) const {
    return held_ && overPressed_ && pressed_ == &b;
}

void UiSystem::DrawCanvas(Canvas& canvas, RenderTarget& target) {
    SDL_Renderer* sdl = target.sdl();
    if (!sdl) return;
    UseRenderer(sdl);
    UiDrawContext ctx{sdl, target, *this, canvas, canvas.Scale()};
    auto visit = [&](GameObject& obj, UiFrame& frame, const FadeGroup::Effect& effect) {
        if (effect.alpha <= 0.001f) return false;
        // frame is a reference into Walk, so the scale carries to the children too. HitTest does
        // not apply it, so the area that takes presses keeps its size.
        if (auto* b = obj.GetComponent<Button>();
            b && b->enabled() && b->pressedScale != 1 && IsHeld(*b))
            frame.scale = frame.scale * b->pressedScale;
        for (std::size_t i = 0; i < obj.components().size(); ++i) {
            auto* g = dynamic_cast<Graphic*>(obj.components()[i].get());
            if (g && g->Alive() && g->enabled()) g->Draw(ctx, frame, effect.alpha);
        }
        return true;
    };
    Walk(canvas.gameObject(), canvas.RootFrame(), FadeGroup::Effect{}, visit);
}

void UiSystem::Draw(Engine& engine, double) {
    RenderTarget* target = engine.screen().target;
    SDL_Renderer* current = target ? target->sdl() : nullptr;
    // A renderer that was replaced or is gone is left its textures, so the caches forget them
    // without destroying.
    if (renderer_ && current != renderer_) {
        DropTextures(false);
        renderer_ = nullptr;
    }
    if (text_.size() <= kTextCacheSoftLimit) return;
    std::uint64_t now = engine.time().frameCount;
    std::erase_if(text_, [&](auto& entry) {
        // With lastUsed 100 an entry stays through frame 400 and can go at 401.
        if (entry.second.lastUsed + kTextKeepFrames >= now) return false;
        if (entry.second.tex.texture) SDL_DestroyTexture(entry.second.tex.texture);
        return true;
    });
}

void UiSystem::UseRenderer(SDL_Renderer* sdl) {
    if (sdl == renderer_) return;
    DropTextures(false);
    renderer_ = sdl;
}

void UiSystem::DropTextures(bool destroy) {
    if (destroy) {
        for (auto& [k, e] : text_)
            if (e.tex.texture) SDL_DestroyTexture(e.tex.texture);
        for (auto& [k, t] : corners_)
            if (t) SDL_DestroyTexture(t);
    }
    text_.clear();
    corners_.clear();
}

void UiSystem::ForgetRenderer(SDL_Renderer* sdl) {
    // Only the current renderer's textures are cached, so another pointer needs no work.
    if (!sdl || sdl != renderer_) return;
    DropTextures(true);
    renderer_ = nullptr;
}

UiSystem::TextTexture UiSystem::TextTextureFor(SDL_Renderer* sdl, const std::string& text,
                                               const fonts::TextStyle& style, int wrapWidth,
                                               Color rgb) {
    UseRenderer(sdl);
    auto byte = [](float v) {
        return static_cast<unsigned char>(std::lround(std::clamp(v, 0.f, 1.f) * 255));
    };
    unsigned char r = byte(rgb.r), g = byte(rgb.g), b = byte(rgb.b);
    std::string key = text;
    // Separators keep neighbouring fields from running together. Line spacing counts in
    // hundredths, so 1.25 becomes 125.
    key += '\x1f' + style.font + '\x1f' + std::to_string(style.pixelSize) +
           (style.bold ? "b" : "r") + '\x1f' + std::to_string(static_cast<int>(style.align)) +
           '\x1f' + std::to_string(std::lround(style.lineSpacing * 100)) + '\x1f' +
           std::to_string(wrapWidth) + '\x1f' + std::to_string((r << 16) | (g << 8) | b);
    auto it = text_.find(key);
    if (it == text_.end()) {
        CachedText entry;
        if (SDL_Surface* s = fonts::RenderText(text, style, wrapWidth, r, g, b)) {
            entry.tex.texture = SDL_CreateTextureFromSurface(sdl, s);
            entry.tex.w = s->w;
            entry.tex.h = s->h;
            SDL_FreeSurface(s);
            if (entry.tex.texture) SDL_SetTextureBlendMode(entry.tex.texture, SDL_BLENDMODE_BLEND);
        }
        // A failed render is stored too, with a null texture, so it is not tried again on each
        // frame.
        it = text_.emplace(std::move(key), entry).first;
    }
    it->second.lastUsed = engine_.time().frameCount;
    return it->second.tex;
}

SDL_Texture* UiSystem::CornerTexture(SDL_Renderer* sdl, int radius) {
    UseRenderer(sdl);
    radius = std::clamp(radius, 1, 512);
    if (auto it = corners_.find(radius); it != corners_.end()) return it->second;
    // A rounded square with a 2-pixel straight middle; edges are antialiased by coverage.
    int size = 2 * radius + 2;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Texture* tex = nullptr;
    if (s) {
        auto* px = static_cast<Uint32*>(s->pixels);
        float r = static_cast<float>(radius);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                float fx = x + 0.5f, fy = y + 0.5f;
                // Distance is taken to the nearest point of the inner 2-pixel square. For radius
                // 8, pixel (0, 0) is 10.6 away and gets 0, while (8, 0) is 7.5 away and gets full
                // cover.
                float cx = std::clamp(fx, r, r + 2), cy = std::clamp(fy, r, r + 2);
                float d = std::hypot(fx - cx, fy - cy);
                float cover = std::clamp(r - d + 0.5f, 0.f, 1.f);
                Uint32 a = static_cast<Uint32>(std::lround(cover * 255));
                // pitch is in bytes, hence the division by 4. The colour stays white at any alpha,
                // so soft edges do not darken when blended.
                px[y * (s->pitch / 4) + x] = (a << 24) | 0xFFFFFFu;
            }
        tex = SDL_CreateTextureFromSurface(sdl, s);
        SDL_FreeSurface(s);
        if (tex) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    }
    corners_[radius] = tex;
    return tex;
}

}  // namespace wk
