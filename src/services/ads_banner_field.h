#pragma once
// A strip anchored at the top of the screen that grows downwards under the banner: while a
// banner shows, its lower edge sits 15 units below the banner's height, else at its anchor.
//
//   {"type": "AdsBannerField"}   on an element with a RectTransform
#include "platform/core/registry.h"

class AdsBannerField : public wk::Component {
  public:
    static constexpr float kMargin = 15;

    void Update() override;
};
