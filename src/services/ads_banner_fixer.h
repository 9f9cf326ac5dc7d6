#pragma once
// Moves an interface element out of the banner's way every frame: a top-anchored element goes
// down by the banner's height, a vertically centred one (`center`) by half of it, and with
// `topX` a stretched element's top edge comes down instead, so it shrinks.
//
//   {"type": "AdsBannerFixer", "oldY": -40, "center": false, "topX": false}
#include "platform/core/handle.h"
#include "platform/core/registry.h"

namespace wk {
class RectTransform;
}

class AdsBannerFixer : public wk::Component {
  public:
    float oldY = 0;  // the element's y while no banner shows
    bool center = false;
    bool topX = false;

    static void Describe(wk::TypeBuilder<AdsBannerFixer>& t) {
        t.Setting("oldY", &AdsBannerFixer::oldY)
            .Setting("center", &AdsBannerFixer::center)
            .Setting("topX", &AdsBannerFixer::topX);
    }
    void Update() override;

  private:
    float coef = 1;
    wk::Handle<wk::RectTransform> rect_;  // found once, not every frame
};
