#include "platform/core/log.h"

#include <gtest/gtest.h>

TEST(Log, CaptureKeepsLinesExactlyAsWritten) {
    wk::Log::Capture capture;
    wk::Log::SetEcho(false);
    wk::Log::Write("<color=red>Init Start Progress</color>");
    wk::Log::Write("plain");
    wk::Log::SetEcho(true);
    ASSERT_EQ(capture.Lines().size(), 2u);
    EXPECT_EQ(capture.Lines()[0], "<color=red>Init Start Progress</color>");
    EXPECT_TRUE(capture.Contains("plain"));
}
