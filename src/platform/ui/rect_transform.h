#pragma once
// Rect layout of interface elements. Every element lives in its parent's rect: the anchors pick a
// sub-rectangle of the parent (0..1 of its size), the offsets push its corners out from there.
// Canvas units have y pointing up, as the anchors do.
//
// The object's own transform adds on top of the layout: localPosition moves the element (and its
// children) in parent units, localScale scales it about its pivot. Animations and tweens that move
// or scale interface objects act through it; world positions of interface objects are therefore
// relative offsets, consistent with each other but not screen places.
#include <optional>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"

namespace wk {

class Canvas;
class GameObject;

// Lower-left corner and size in canvas units (y up), or top-left corner and size in screen pixels
// (y down) where a function says so.
struct UiRect {
    float x = 0, y = 0, w = 0, h = 0;
    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + w, y + h}; }
    Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    bool operator==(const UiRect&) const = default;
};

// Where an element sits: canvas point = origin + scale × local point, `local` being its rect
// relative to its own pivot.
struct UiFrame {
    Vec2 origin;
    Vec2 scale{1, 1};
    UiRect local;
    UiRect CanvasRect() const;
};

class RectTransform : public Component {
  public:
    static void Describe(TypeBuilder<RectTransform>& t);

    Vec2 anchorMin() const { return Resolved().anchorMin_; }
    Vec2 anchorMax() const { return Resolved().anchorMax_; }
    Vec2 pivot() const { return Resolved().pivot_; }
    Vec2 anchoredPosition() const { return Resolved().anchoredPosition_; }
    Vec2 sizeDelta() const { return Resolved().sizeDelta_; }
    // Corners relative to the anchor rectangle: lower-left and upper-right.
    Vec2 offsetMin() const;
    Vec2 offsetMax() const;

    // Setters keep the element where it is where Unity-style layout would: changing an offset
    // moves one corner only; changing anchors or pivot keeps the offsets' meaning.
    void SetAnchorMin(Vec2 v) { Resolved().anchorMin_ = v; }
    void SetAnchorMax(Vec2 v) { Resolved().anchorMax_ = v; }
    void SetAnchors(Vec2 min, Vec2 max) {
        SetAnchorMin(min);
        SetAnchorMax(max);
    }
    void SetPivot(Vec2 v) { Resolved().pivot_ = v; }
    void SetAnchoredPosition(Vec2 v) { Resolved().anchoredPosition_ = v; }
    void SetSizeDelta(Vec2 v) { Resolved().sizeDelta_ = v; }
    void SetOffsetMin(Vec2 v);
    void SetOffsetMax(Vec2 v);
    // Fills the parent, inset by the given margins (left, bottom) and (right, top).
    void Stretch(Vec2 insetMin = {}, Vec2 insetMax = {});

    // The rect relative to the pivot in the element's own units.
    UiRect rect() const;
    // Computed from the parent chain on every call; empty when not under a canvas.
    std::optional<UiRect> CanvasRect() const;
    std::optional<UiRect> ScreenRect() const;  // pixels, top-left origin
    std::optional<Vec2> ScreenCenter() const;

  private:
    RectTransform& Resolved() const;

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 anchoredPosition_{};
    Vec2 sizeDelta_{100, 100};
    // Offsets given in scene data apply after the other settings, whatever their order.
    Vec2 pendingOffsetMin_{NAN, NAN};
    Vec2 pendingOffsetMax_{NAN, NAN};
};

// The frame of `child` inside its parent's frame. An object without a RectTransform fills its
// parent (a plain grouping node).
UiFrame ChildFrame(const UiFrame& parent, const GameObject& child);
// The frame of any object under a canvas (walking up to it); empty when there is none.
std::optional<UiFrame> FrameOf(const GameObject& obj, Canvas** canvasOut = nullptr);
// The canvas an object belongs to (the nearest one above it or on it).
Canvas* CanvasOf(const GameObject& obj);

}  // namespace wk
