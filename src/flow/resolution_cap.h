#pragma once
// The rendering resolution a display is brought down to at start: a larger side above 1920
// pixels gives a native width of 1920, one between 1280 and 1920 a native width of 1280, and the
// height follows in proportion. The thresholds test the larger side of the current screen; the
// factor divides the display's native width.
struct Resolution {
    int width = 0, height = 0;
    bool operator==(const Resolution&) const = default;
};

Resolution CappedResolution(int screenWidth, int screenHeight, int nativeWidth, int nativeHeight);
