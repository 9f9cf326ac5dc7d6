#pragma once
// The interface toolkit's share of the engine: the enabled canvases, pointer presses (taken here
// before the level sees them), and the textures the interface makes (text, rounded corners).
//
// Presses: a Down over any raycast target of an active canvas (an enabled Image or Text with
// raycastTarget on, or a Button) is taken, and so are the Move and Up that follow. The button is
// the first one found from the element hit up towards the canvas; it is clicked when the Up lands
// on the same button and it is still interactable. Subtrees under a fade group that does not
// block raycasts are invisible to presses. Canvases are asked from the highest sort order down.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/input.h"
#include "platform/core/math.h"
#include "platform/core/subsystem.h"
#include "platform/ui/fonts.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace wk {

class Button;
class Canvas;
class Engine;
class GameObject;
class RenderTarget;

class UiSystem : public Subsystem, public PointerHandler {
  public:
    static constexpr int kPointerPriority = 0;

    explicit UiSystem(Engine& engine);
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    void AddCanvas(Canvas* c);
    void RemoveCanvas(Canvas* c);
    const std::vector<Canvas*>& canvases() const { return canvases_; }  // ascending sort order

    struct Hit {
        GameObject* object = nullptr;  // the topmost raycast target under the point
        Button* button = nullptr;      // the button it belongs to, if any
        Canvas* canvas = nullptr;
    };
    std::optional<Hit> HitTest(Vec2 screenPx) const;

    bool OnPointer(const PointerEvent& e) override;
    // True while `b` is held down with the pointer over it.
    bool IsHeld(const Button& b) const;

    void DrawCanvas(Canvas& canvas, RenderTarget& target);
    void Draw(Engine& engine, double stepAlpha) override;  // texture cache upkeep

    // Text rendered in `rgb` (alpha ignored: fades go through the texture's alpha mod).
    struct TextTexture {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
    };
    TextTexture TextTextureFor(SDL_Renderer* sdl, const std::string& text,
                               const fonts::TextStyle& style, int wrapWidth, Color rgb);
    // White rounded-square corners of the given radius for nine-slice drawing.
    SDL_Texture* CornerTexture(SDL_Renderer* sdl, int radiusPx);
    // Destroys every texture made with `sdl`. Renderers call this before they are destroyed;
    // textures of a renderer that is simply replaced are left to it.
    void ForgetRenderer(SDL_Renderer* sdl);
    std::size_t cachedTextCount() const { return text_.size(); }

  private:
    struct CachedText {
        TextTexture tex;
        std::uint64_t lastUsed = 0;
    };
    void UseRenderer(SDL_Renderer* sdl);
    void DropTextures(bool destroy);

    Engine& engine_;
    std::vector<Canvas*> canvases_;
    bool held_ = false;  // a press the interface took is in progress
    Handle<Button> pressed_;
    bool overPressed_ = false;

    SDL_Renderer* renderer_ = nullptr;  // the renderer the cached textures belong to
    std::unordered_map<std::string, CachedText> text_;
    std::unordered_map<int, SDL_Texture*> corners_;
};

}  // namespace wk
