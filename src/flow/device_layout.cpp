#include "flow/device_layout.h"

#include <cmath>

namespace {
constexpr float kTabletDiagonal = 6.5f;
constexpr DeviceLayout kTablet{1000, 0};
constexpr DeviceLayout kPhone{900, -2};
}  // namespace

DeviceLayout DeviceLayoutFor(wk::Platform platform, float diagonalInches, bool debugTablet) {
    if (platform == wk::Platform::Android && diagonalInches > kTabletDiagonal) return kTablet;
    return debugTablet ? kTablet : kPhone;
}

float DiagonalInches(int widthPx, int heightPx, float dpi) {
    // Float division on purpose: a device reporting 0 dpi gets an infinite diagonal.
    float w = static_cast<float>(widthPx) / dpi;
    float h = static_cast<float>(heightPx) / dpi;
    return std::sqrt(w * w + h * h);
}
