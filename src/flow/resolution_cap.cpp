#include "flow/resolution_cap.h"

#include <algorithm>

namespace {
// Truncates as the platform call expects; sizes no display has are kept from overflowing.
int Truncate(float v) {
    return static_cast<int>(std::clamp(v, 0.f, 1e6f));
}
}  // namespace

Resolution CappedResolution(int screenWidth, int screenHeight, int nativeWidth, int nativeHeight) {
    const int m = std::max(screenWidth, screenHeight);
    const float native = static_cast<float>(nativeWidth);
    // Single precision throughout, so 2340 × 1080 comes out as 1920 × 886.
    float f = 1;
    if (m > 1920 && nativeWidth > 0)
        f = 1.f / (native / 1920.f);
    else if (m > 1280 && m < 1920 && nativeWidth > 0)
        f = 1.f / (native / 1280.f);
    return {Truncate(f * native), Truncate(f * static_cast<float>(nativeHeight))};
}
