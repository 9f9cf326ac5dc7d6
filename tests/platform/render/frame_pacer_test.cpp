#include "platform/render/frame_pacer.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using wk::FramePacer;

double Ms(FramePacer::Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

// The frame follows the display. An unknown rate (0, as virtual displays may report) is 60 Hz,
// never a frame of infinite length; a frame that overran sleeps nothing.
TEST(FramePacer, SleepsWhatIsLeftOfTheDisplaysFrame) {
    const FramePacer::Clock::time_point start{};
    struct Case {
        int hz;
        std::chrono::microseconds spent;
        bool idle;
        double leftMs;
    } cases[] = {
        {60, 4000us, false, 12.667}, {144, 2000us, false, 4.944}, {0, 0us, false, 16.667},
        {-1, 10000us, false, 6.667}, {60, 20000us, false, 0},     {60, 50000us, true, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hz);
        EXPECT_NEAR(Ms(FramePacer(c.hz).Remainder(start, start + c.spent, c.idle)), c.leftMs, 0.01);
    }
    EXPECT_NEAR(Ms(FramePacer::ForWindow(nullptr).frame()), 16.667, 0.01);
}
