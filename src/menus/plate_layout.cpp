/*
 * Sizes a plate to its canvas in two steps, first the grid and then the scale. Apply runs on
 * enabling and every frame but does its work only when the canvas size differs from the one in
 * canvasSize_. LayOutGrid has to come before the scaling, because it sets the board size that the
 * fit is measured from.
 */
#include "menus/plate_layout.h"

#include <algorithm>

#include "platform/core/object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

void PlateLayout::Describe(wk::TypeBuilder<PlateLayout>& t) {
    t.Setting("columns", &PlateLayout::columns)
        .Setting("portraitColumns", &PlateLayout::portraitColumns)
        .Setting("cell", &PlateLayout::cell)
        .Setting("padding", &PlateLayout::padding)
        .Setting("reserve", &PlateLayout::reserve)
        .Setting("maxScale", &PlateLayout::maxScale);
}

void PlateLayout::Apply() {
    const wk::Canvas* canvas = wk::CanvasOf(gameObject());
    auto* rect = gameObject().GetComponent<wk::RectTransform>();
    if (!canvas || !rect) return;
    const wk::Vec2 size = canvas->Size();
    // Children added or settings changed later take effect only at the next change of canvas size.
    if (size.x == canvasSize_.x && size.y == canvasSize_.y) return;  // laid out for this window
    canvasSize_ = size;
    const bool portrait = size.y > size.x;
    const int across = portrait && portraitColumns > 0 ? portraitColumns : columns;
    // Above 0 also because LayOutGrid divides by it.
    if (across > 0) LayOutGrid(across);
    const wk::Vec2 own = rect->rect().max() - rect->rect().min();
    if (own.x <= 0 || own.y <= 0) return;
    const float fit = std::min((size.x - reserve.x) / own.x, (size.y - reserve.y) / own.y);
    // The upper bound is raised to at least 0.1 because std::clamp needs its bounds in order.
    const float scale = std::clamp(fit, 0.1f, std::max(maxScale, 0.1f));
    gameObject().localScale = {scale, scale};
}

void PlateLayout::LayOutGrid(int across) {
    auto* rect = gameObject().GetComponent<wk::RectTransform>();
    const auto& kids = gameObject().children();
    const int count = static_cast<int>(kids.size());
    // Rounds up: 12 children in 5 columns give (12 + 4) / 5 = 3 rows.
    const int rows = (count + across - 1) / across;
    const wk::Vec2 board{across * cell.x + 2 * padding.x, rows * cell.y + 2 * padding.y};
    rect->SetSizeDelta(board);
    for (int i = 0; i < count; ++i) {
        auto* child = kids[static_cast<std::size_t>(i)]->GetComponent<wk::RectTransform>();
        if (!child) continue;
        // Anchors are fractions of the board. With 12 children, 5 columns, cell 144 × 130 and
        // padding 40 × 24, the board is 800 × 438, and child 7 (column 2, row 1) lands at 400 /
        // 800 = 0.5 across and 1 - 219 / 438 = 0.5 up.
        const float x = (padding.x + (static_cast<float>(i % across) + 0.5f) * cell.x) / board.x;
        const float y =
            1 - (padding.y + (static_cast<float>(i / across) + 0.5f) * cell.y) / board.y;
        child->SetAnchors({x, y}, {x, y});
    }
}

WK_COMPONENT(PlateLayout)
