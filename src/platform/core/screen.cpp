/*
 * Keeps overlays sorted by ascending order, each listed once; adding one again moves it behind
 * those of equal order.
 */
#include "platform/core/screen.h"

#include <algorithm>

namespace wk {

void ScreenHooks::AddOverlay(Overlay* o, int order) {
    RemoveOverlay(o);
    auto at = std::find_if(overlays.begin(), overlays.end(),
                           [&](const auto& e) { return e.first > order; });
    overlays.insert(at, {order, o});
}

void ScreenHooks::RemoveOverlay(Overlay* o) {
    std::erase_if(overlays, [&](const auto& e) { return e.second == o; });
}

}  // namespace wk
