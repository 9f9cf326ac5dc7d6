#pragma once
// The root of an interface tree, drawn over the level after every camera.
//
// Scaling: the canvas is laid out in reference units and scaled to the window by
//   scale = (screenW / referenceWidth)^(1 − match) × (screenH / referenceHeight)^match
// (pixels per unit, interpolated in log space like a canvas scaler). match 0 keeps the canvas
// exactly referenceWidth units wide and lets the height follow the window's aspect; match 1 does
// the same for the height. The canvas size in units is the screen size divided by the scale.
#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/core/screen.h"
#include "platform/ui/rect_transform.h"

namespace wk {

class Canvas : public Component, public Overlay {
  public:
    static void Describe(TypeBuilder<Canvas>& t);

    void OnEnable() override;
    void OnDisable() override;
    void DrawOverlay(RenderTarget& target) override;

    float referenceWidth() const { return referenceWidth_; }
    float referenceHeight() const { return referenceHeight_; }
    // Changes the width and keeps the reference aspect (1000 × 600 becomes 900 × 540).
    void SetReferenceWidth(float width);
    void SetReferenceResolution(float width, float height);
    float match() const { return match_; }
    void SetMatch(float widthOrHeight);  // clamped to 0..1
    int sortOrder() const { return sortOrder_; }
    void SetSortOrder(int order);  // higher is drawn later and asked first for presses

    float Scale() const;  // pixels per unit
    Vec2 Size() const;    // in units
    UiFrame RootFrame() const;
    // Canvas units (y up) to screen pixels (y down) and back.
    Vec2 CanvasToScreen(Vec2 p) const;
    Vec2 ScreenToCanvas(Vec2 px) const;
    UiRect CanvasToScreen(const UiRect& r) const;  // a pixel rect, top-left origin

  private:
    bool registered_ = false;
    float referenceWidth_ = 1000;
    float referenceHeight_ = 600;
    float match_ = 0;
    int sortOrder_ = 0;
};

}  // namespace wk
