/*
 * Registers outermost canvases with the screen and UiSystem, and converts between reference units
 * and window pixels. The conversions start from Scale, which is computed afresh from the current
 * screen size, so a resized window needs no notification. Drawing is handed to UiSystem.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/render/render_target.h"
#include "platform/ui/ui_system.h"

namespace wk {

void Canvas::Describe(TypeBuilder<Canvas>& t) {
    t.Setting("referenceWidth", &Canvas::referenceWidth_)
        .Setting("referenceHeight", &Canvas::referenceHeight_)
        .Setting("match", &Canvas::match_)
        .Setting("sortOrder", &Canvas::sortOrder_)
        .Op("SetReferenceWidth", &Canvas::SetReferenceWidth);
}

void Canvas::OnEnable() {
    // A canvas inside another one is laid out and drawn by the outer one.
    if (gameObject().parent() && CanvasOf(*gameObject().parent())) return;
    // Remembers that this canvas did register, so OnDisable undoes just that, even if the parent
    // has changed since.
    registered_ = true;
    engine().screen().AddOverlay(this, sortOrder_);
    engine().Service<UiSystem>().AddCanvas(this);
}

void Canvas::OnDisable() {
    if (!registered_) return;
    registered_ = false;
    engine().screen().RemoveOverlay(this);
    if (auto* ui = engine().FindService<UiSystem>()) ui->RemoveCanvas(this);
}

void Canvas::SetReferenceWidth(float width) {
    if (width <= 0) return;
    // Falls back to 0.6, the aspect of the default 1000 × 600, when there is no width to divide
    // by.
    float aspect = referenceWidth_ > 0 ? referenceHeight_ / referenceWidth_ : 0.6f;
    SetReferenceResolution(width, width * aspect);
}

void Canvas::SetReferenceResolution(float width, float height) {
    if (width > 0) referenceWidth_ = width;
    if (height > 0) referenceHeight_ = height;
}

void Canvas::SetMatch(float widthOrHeight) {
    match_ = std::clamp(widthOrHeight, 0.f, 1.f);
}

void Canvas::SetSortOrder(int order) {
    sortOrder_ = order;
    // While unregistered the order is just stored; OnEnable passes it on.
    if (registered_) {
        engine().screen().AddOverlay(this, sortOrder_);
        engine().Service<UiSystem>().AddCanvas(this);  // re-sorts
    }
}

float Canvas::Scale() const {
    const auto& s = engine().screen();
    // At least one pixel, so the logarithms in Scale stay finite for a window of no size.
    float sw = static_cast<float>(std::max(1, s.width)),
          sh = static_cast<float>(std::max(1, s.height));
    float rw = referenceWidth_ > 0 ? referenceWidth_ : 1000.f;
    float rh = referenceHeight_ > 0 ? referenceHeight_ : 600.f;
    float m = std::clamp(match_, 0.f, 1.f);
    // For a 1920 × 1080 screen and 1000 × 600 units the ratios are 1.92 and 1.8: match 0 gives
    // 1.92, match 1 gives 1.8 and 0.5 gives about 1.86.
    return std::exp2(std::log2(sw / rw) * (1 - m) + std::log2(sh / rh) * m);
}

Vec2 Canvas::Size() const {
    const auto& s = engine().screen();
    float k = Scale();
    return {static_cast<float>(s.width) / k, static_cast<float>(s.height) / k};
}

UiFrame Canvas::RootFrame() const {
    Vec2 size = Size();
    UiFrame f;
    // The origin is the canvas centre and the rect is relative to it: 1000 × 500 units give origin
    // (500, 250) and a rect from (-500, -250).
    f.origin = size * 0.5f;
    f.local = {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
    return f;
}

Vec2 Canvas::CanvasToScreen(Vec2 p) const {
    float k = Scale();
    float h = static_cast<float>(engine().screen().height);
    return {p.x * k, h - p.y * k};
}

Vec2 Canvas::ScreenToCanvas(Vec2 px) const {
    float k = Scale();
    float h = static_cast<float>(engine().screen().height);
    return {px.x / k, (h - px.y) / k};
}

UiRect Canvas::CanvasToScreen(const UiRect& r) const {
    // The y axis flips, so the rect's upper edge, y + h, becomes the pixel rect's y.
    Vec2 topLeft = CanvasToScreen(Vec2{r.x, r.y + r.h});
    float k = Scale();
    return {topLeft.x, topLeft.y, r.w * k, r.h * k};
}

void Canvas::DrawOverlay(RenderTarget& target) {
    if (!target.sdl() || !gameObject().activeInHierarchy()) return;
    engine().Service<UiSystem>().DrawCanvas(*this, target);
}

WK_COMPONENT(Canvas)

}  // namespace wk
