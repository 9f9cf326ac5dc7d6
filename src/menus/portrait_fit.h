#pragma once
// Makes a block laid out for a landscape canvas read well on a portrait one: while the canvas is
// taller than wide, the block is scaled about its pivot so that `width` canvas units fill the
// canvas width less `margin` on each side, and moved to `portraitPosition` when one is given.
// On a landscape canvas it keeps its laid-out place and scale. The canvas is checked every
// frame, so a resized window follows at once.
//
//   {"type": "PortraitFit", "width": 660, "margin": 30, "portraitPosition": [0, 60]}
//
// On a dialog screen it goes on the screen object itself: its full-screen cover grows past the
// canvas edges and still covers, and the buttons (direct children) scale with the panel.
#include <cmath>

#include "platform/core/math.h"
#include "platform/core/registry.h"

class PortraitFit : public wk::Component {
  public:
    float width = 660;
    float margin = 30;
    wk::Vec2 portraitPosition{NAN, NAN};  // NaN: stays where laid out

    static void Describe(wk::TypeBuilder<PortraitFit>& t) {
        t.Setting("width", &PortraitFit::width)
            .Setting("margin", &PortraitFit::margin)
            .Setting("portraitPosition", &PortraitFit::portraitPosition);
    }

    void Awake() override;
    void OnEnable() override { Fit(); }
    void Update() override { Fit(); }
    void Fit();

  private:
    wk::Vec2 landscapePosition_;
    wk::Vec2 landscapeScale_{1, 1};
    wk::Vec2 fittedFor_{-1, -1};  // the canvas size last fitted to
};
