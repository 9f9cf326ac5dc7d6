/*
 * Works out where an element lies by walking its parents. FrameOf climbs to the nearest canvas,
 * takes its root frame, and on the way back ChildFrame turns each parent's frame into the child's.
 * Nothing is cached, so each query costs a walk up the tree but sees every change at once.
 * Anchors, pivot, anchored position and size delta are the stored layout; corner offsets are
 * computed from them, and setting an offset rewrites position and size. Offsets from scene data
 * wait in pending fields until the first access folds them in.
 */
#include "platform/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

#include "platform/core/object.h"
#include "platform/ui/canvas.h"

namespace wk {
namespace {
Vec2 Mul(Vec2 a, Vec2 b) {
    return {a.x * b.x, a.y * b.y};
}
}  // namespace

UiRect UiFrame::CanvasRect() const {
    Vec2 a = origin + Mul(scale, local.min());
    Vec2 b = origin + Mul(scale, local.max());
    // A negative scale mirrors the element; the rect stays well-formed.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

void RectTransform::Describe(TypeBuilder<RectTransform>& t) {
    t.Setting("anchorMin", &RectTransform::anchorMin_)
        .Setting("anchorMax", &RectTransform::anchorMax_)
        .Setting("pivot", &RectTransform::pivot_)
        .Setting("anchoredPosition", &RectTransform::anchoredPosition_)
        .Setting("sizeDelta", &RectTransform::sizeDelta_)
        .Setting("offsetMin", &RectTransform::pendingOffsetMin_)
        .Setting("offsetMax", &RectTransform::pendingOffsetMax_);
}

// Even a const getter may write here, on the first access after offsets were loaded. NaN in x
// means that nothing is pending.
RectTransform& RectTransform::Resolved() const {
    auto& self = const_cast<RectTransform&>(*this);
    if (!std::isnan(self.pendingOffsetMin_.x)) {
        Vec2 v = self.pendingOffsetMin_;
        // Cleared before the setter runs, because the setter reads the current offset, which calls
        // Resolved again; a value still pending would recurse without end.
        self.pendingOffsetMin_ = {NAN, NAN};
        self.SetOffsetMin(v);
    }
    if (!std::isnan(self.pendingOffsetMax_.x)) {
        Vec2 v = self.pendingOffsetMax_;
        self.pendingOffsetMax_ = {NAN, NAN};
        self.SetOffsetMax(v);
    }
    return self;
}

// With position 10, size 100 and pivot 0.5 on one axis, the offsets are -40 and 60.
Vec2 RectTransform::offsetMin() const {
    auto& r = Resolved();
    return r.anchoredPosition_ - Mul(r.sizeDelta_, r.pivot_);
}

Vec2 RectTransform::offsetMax() const {
    auto& r = Resolved();
    return r.anchoredPosition_ + Mul(r.sizeDelta_, Vec2{1, 1} - r.pivot_);
}

// Moves the lower-left corner and leaves the other in place. From offsets -40 and 60 with pivot
// 0.5, setting -20 is a change of 20: size 100 becomes 80, position 10 becomes 20, and the upper
// offset is still 20 + 40 = 60.
void RectTransform::SetOffsetMin(Vec2 v) {
    // Reading the offset first also folds in pending values, so the direct writes below start from
    // settled fields.
    Vec2 change = v - offsetMin();
    sizeDelta_ -= change;
    anchoredPosition_ += Mul(change, Vec2{1, 1} - pivot_);
}

void RectTransform::SetOffsetMax(Vec2 v) {
    Vec2 change = v - offsetMax();
    sizeDelta_ += change;
    // Growing at the upper corner moves the pivot by its share of the change, which keeps the
    // lower corner fixed.
    anchoredPosition_ += Mul(change, pivot_);
}

void RectTransform::Stretch(Vec2 insetMin, Vec2 insetMax) {
    SetAnchors({0, 0}, {1, 1});
    SetOffsetMin(insetMin);
    // Negated because insets count inwards, while offsets count up and to the right. Insets of 10
    // and 20 on one axis end as size delta -30 and position -5.
    SetOffsetMax(-insetMax);
}

UiRect RectTransform::rect() const {
    auto frame = FrameOf(gameObject());
    if (frame) return frame->local;
    // Not under a canvas: only the size delta is known.
    auto& r = Resolved();
    return {-r.sizeDelta_.x * r.pivot_.x, -r.sizeDelta_.y * r.pivot_.y, r.sizeDelta_.x,
            r.sizeDelta_.y};
}

std::optional<UiRect> RectTransform::CanvasRect() const {
    auto frame = FrameOf(gameObject());
    if (!frame) return std::nullopt;
    return frame->CanvasRect();
}

std::optional<UiRect> RectTransform::ScreenRect() const {
    Canvas* canvas = nullptr;
    auto frame = FrameOf(gameObject(), &canvas);
    if (!frame) return std::nullopt;
    // FrameOf sets the canvas whenever it returns a frame, so the pointer is valid here.
    return canvas->CanvasToScreen(frame->CanvasRect());
}

std::optional<Vec2> RectTransform::ScreenCenter() const {
    auto r = ScreenRect();
    if (!r) return std::nullopt;
    return r->center();
}

UiFrame ChildFrame(const UiFrame& parent, const GameObject& child) {
    // These defaults make an object without a RectTransform fill its parent; its localPosition and
    // localScale still count.
    Vec2 aMin{0, 0}, aMax{1, 1}, pivot{0.5f, 0.5f}, anchored{}, sizeDelta{};
    if (auto* rt = child.GetComponent<RectTransform>()) {
        aMin = rt->anchorMin();
        aMax = rt->anchorMax();
        pivot = rt->pivot();
        anchored = rt->anchoredPosition();
        sizeDelta = rt->sizeDelta();
    }
    const UiRect& p = parent.local;
    Vec2 psize{p.w, p.h};
    Vec2 lo = p.min() + Mul(aMin, psize);
    Vec2 hi = p.min() + Mul(aMax, psize);
    Vec2 size = (hi - lo) + sizeDelta;
    // The pivot sits at its fraction of the anchor rectangle, then moves by both positions. In a
    // parent spanning -100 to 100, full anchors with size delta -30 and position -5 give a width
    // of 170 around -5, that is -90 to 80.
    Vec2 pivotInParent = lo + Mul(hi - lo, pivot) + anchored + child.localPosition;

    UiFrame f;
    f.origin = parent.origin + Mul(parent.scale, pivotInParent);
    // The child's own scale is left out of its origin and applies only to points inside it, so the
    // element scales about its pivot.
    f.scale = Mul(parent.scale, child.localScale);
    f.local = {-size.x * pivot.x, -size.y * pivot.y, size.x, size.y};
    return f;
}

Canvas* CanvasOf(const GameObject& obj) {
    for (const GameObject* o = &obj; o; o = o->parent())
        if (auto* c = o->GetComponent<Canvas>()) return c;
    return nullptr;
}

std::optional<UiFrame> FrameOf(const GameObject& obj, Canvas** canvasOut) {
    // The nearest canvas ends the walk, so a RectTransform on the canvas object itself has no say
    // in the frame.
    if (auto* c = obj.GetComponent<Canvas>()) {
        if (canvasOut) *canvasOut = c;
        return c->RootFrame();
    }
    if (!obj.parent()) return std::nullopt;
    auto parent = FrameOf(*obj.parent(), canvasOut);
    if (!parent) return std::nullopt;
    return ChildFrame(*parent, obj);
}

WK_COMPONENT(RectTransform)

}  // namespace wk
