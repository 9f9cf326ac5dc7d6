#pragma once
// Fits a selection plate to the window. The canvas keeps its width whatever the window's shape,
// so a portrait window leaves a tall empty screen around a landscape plate: this lays the plate's
// children out in a grid of `columns` across (`portraitColumns` while the canvas is taller than
// wide) and scales the plate up, at most to `maxScale`, until it fills the canvas less `reserve`
// (the room the screen's title, buttons and dots need, in canvas units, across and down).
//
//   {"type": "PlateLayout", "columns": 5, "portraitColumns": 3, "cell": [144, 130],
//    "padding": [40, 24], "reserve": [200, 190], "maxScale": 1.6}
//
// With `columns` 0 the children are left where they are and only the scale fits.
#include "platform/core/math.h"
#include "platform/core/registry.h"

class PlateLayout : public wk::Component {
  public:
    int columns = 0;
    int portraitColumns = 0;
    wk::Vec2 cell{144, 130};
    wk::Vec2 padding{0, 0};
    wk::Vec2 reserve{200, 190};
    float maxScale = 1;

    static void Describe(wk::TypeBuilder<PlateLayout>& t);
    void OnEnable() override { Apply(); }
    void Update() override { Apply(); }

  private:
    void Apply();
    void LayOutGrid(int across);
    wk::Vec2 canvasSize_{0, 0};  // the canvas size the layout was made for
};
