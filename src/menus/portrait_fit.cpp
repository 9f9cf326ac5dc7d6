/*
 * Switches a block between its laid-out place and an enlarged portrait one. Awake must record the
 * laid-out values before the first Fit overwrites them; Fit then starts from those, so repeated
 * resizing never compounds the scale.
 */
#include "menus/portrait_fit.h"

#include "platform/core/object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

void PortraitFit::Awake() {
    landscapeScale_ = gameObject().localScale;
    if (auto* rect = gameObject().GetComponent<wk::RectTransform>())
        landscapePosition_ = rect->anchoredPosition();
}

void PortraitFit::Fit() {
    wk::Canvas* canvas = wk::CanvasOf(gameObject());
    if (!canvas || !(width > 0)) return;
    const wk::Vec2 size = canvas->Size();
    if (size.x == fittedFor_.x && size.y == fittedFor_.y) return;
    fittedFor_ = size;
    const bool portrait = size.y > size.x;
    auto* rect = gameObject().GetComponent<wk::RectTransform>();
    if (rect && !std::isnan(portraitPosition.x))
        rect->SetAnchoredPosition(portrait ? portraitPosition : landscapePosition_);
    // Only enlarges: with width 660 and margin 30, a canvas 1280 wide gives about 1.85, one 720
    // wide gives 1 and keeps the laid-out scale.
    const float scale = (size.x - 2 * margin) / width;
    gameObject().localScale = portrait && scale > 1
                                  ? wk::Vec2{landscapeScale_.x * scale, landscapeScale_.y * scale}
                                  : landscapeScale_;
}

WK_COMPONENT(PortraitFit)
