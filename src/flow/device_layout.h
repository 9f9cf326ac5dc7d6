#pragma once
// Phone or tablet, decided once at start: the reference width of the main interface canvas and
// the amount each level adds to its camera size.
#include "platform/device/device.h"

struct DeviceLayout {
    float width = 900;      // reference width of the main canvas
    float cameraCoef = -2;  // added to every level's camera size
    bool operator==(const DeviceLayout&) const = default;
};

// A tablet is an Android device whose diagonal is above 6.5 inches; debugTablet gives every
// phone the tablet layout.
DeviceLayout DeviceLayoutFor(wk::Platform platform, float diagonalInches, bool debugTablet);

// The screen diagonal from its size in pixels and its dots per inch. A dpi of 0 gives infinity,
// which counts as a tablet.
float DiagonalInches(int widthPx, int heightPx, float dpi);
