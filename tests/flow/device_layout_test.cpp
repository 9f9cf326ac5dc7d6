// The phone-or-tablet rule and the screen diagonal it is decided by.
#include "flow/device_layout.h"

#include <gtest/gtest.h>

#include <cmath>

#include "flow/game_manager.h"
#include "platform/device/device.h"

namespace {

// Checks the phone-or-tablet choice as a table of platform, diagonal and debug flag, then the
// diagonal computation feeding it, both directly and through GameManager with an overridden
// screen. The limit is exclusive: 6.5 inches is still a phone.
TEST(DeviceLayout, OnlyAndroidAbove6Point5InchesIsATabletUnlessDebugTabletIsOn) {
    const DeviceLayout tablet{1000, 0}, phone{900, -2};
    // Dividing by 0 dpi gives infinity, which exceeds the limit, so such an Android device counts
    // as a tablet.
    const float infinite = DiagonalInches(1080, 2400, 0);  // a device reporting 0 dpi
    const struct {
        wk::Platform platform;
        float diagonal;
        bool debugTablet;
        DeviceLayout expected;
    } cases[] = {
        {wk::Platform::Android, 6.5f, false, phone},
        {wk::Platform::Android, 6.6f, false, tablet},
        {wk::Platform::Android, infinite, false, tablet},
        {wk::Platform::Android, 5.0f, true, tablet},
        {wk::Platform::IOS, 9.7f, false, phone},
        {wk::Platform::Linux, 23.0f, false, phone},
        {wk::Platform::Linux, 23.0f, true, tablet},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.platform)) + " " +
                     std::to_string(c.diagonal) + (c.debugTablet ? " debug" : ""));
        EXPECT_EQ(DeviceLayoutFor(c.platform, c.diagonal, c.debugTablet), c.expected);
    }
}

TEST(DeviceLayout, TheDiagonalComesFromTheScreensPixelsAndDotsPerInch) {
    // The pixel diagonal over the dpi: sqrt(1200² + 1600²) = 2000, and 2000 / 400 = 5.
    EXPECT_FLOAT_EQ(DiagonalInches(1200, 1600, 400), 5.0f);
    EXPECT_NEAR(DiagonalInches(1920, 1080, 96), 22.95f, 0.01f);
    EXPECT_TRUE(std::isinf(DiagonalInches(1080, 2400, 0)));

    wk::Device::ThisThread().SetOverride(wk::ScreenMetrics{1200, 1600, 400, 1200, 1600});
    EXPECT_FLOAT_EQ(GameManager::DeviceDiagonalSizeInInches(), 5.0f);
    // No fixture clears the override here, and it would otherwise carry over to later tests on
    // this thread.
    wk::Device::ThisThread().SetOverride(std::nullopt);
}

}  // namespace
