#include "platform/render/frame_stats.h"

#include <gtest/gtest.h>

// 100 frames of 1..100 ms of work, presented 16 ms apart but for one 50 ms gap; the first frame
// is the slow one that is not held against the budget.
TEST(FrameStats, QuantilesOfWorkAndOfTheTimeBetweenPresents) {
    wk::FrameStats stats;
    EXPECT_EQ(stats.Line(), "frame stats: no frames");
    double at = 0;
    stats.AddMs(40, at);
    for (int i = 1; i < 100; ++i) {
        at += i == 50 ? 50 : 16;
        stats.AddMs(i == 99 ? 17 : i % 10, at);
    }
    EXPECT_EQ(stats.frames(), 100u);
    EXPECT_DOUBLE_EQ(stats.WorkMax(), 40);
    EXPECT_DOUBLE_EQ(stats.WorkQuantile(0.5), 5);  // 49 frames take 4 ms or less
    EXPECT_DOUBLE_EQ(stats.WorkQuantile(0.99), 17);
    EXPECT_EQ(stats.OverBudgetAfterFirst(), 1u);
    EXPECT_DOUBLE_EQ(stats.IntervalQuantile(0.5), 16);
    EXPECT_DOUBLE_EQ(stats.IntervalQuantile(1), 50);
    EXPECT_NE(stats.Line().find("100 frames, work p50 5.00 ms, p99 17.00 ms, max 40.00 ms (first "
                                "40.00 ms), 1 over 16.7 ms after the first; between presents p50 "
                                "16.00 ms, p99 50.00 ms, max 50.00 ms"),
              std::string::npos)
        << stats.Line();
}
