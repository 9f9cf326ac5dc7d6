#include "platform/core/log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/temp_dir.h"

namespace {

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The log file is process-wide: each test here opens its own and closes it again.
struct LogFile {
    testsupport::TempDir dir;
    std::filesystem::path file = dir / "wakeup.log";
    LogFile() { wk::Log::SetFile(file); }
    ~LogFile() { wk::Log::SetFile({}); }
};

}  // namespace

TEST(Log, CaptureKeepsLinesExactlyAsWritten) {
    wk::Log::Capture capture;
    wk::Log::Quiet quiet;
    wk::Log::Write("<color=red>Init Start Progress</color>");
    wk::Log::Write("plain");
    ASSERT_EQ(capture.Lines().size(), 2u);
    EXPECT_EQ(capture.Lines()[0], "<color=red>Init Start Progress</color>");
    EXPECT_TRUE(capture.Contains("plain"));
}

// A quiet scope ends with its block however the block is left (a failed assertion returns
// early), and while it lasts the file and the captures still get every line.
TEST(Log, QuietKeepsLinesOffStderrOnlyWhileItsScopeLasts) {
    LogFile log;
    wk::Log::Capture capture;
    ::testing::internal::CaptureStderr();
    {
        wk::Log::Quiet outer;
        {
            wk::Log::Quiet inner;
            wk::Log::Write("inner");
        }
        wk::Log::Write("outer");
    }
    auto leftEarly = [] {
        wk::Log::Quiet quiet;
        throw std::runtime_error("early");
    };
    EXPECT_THROW(leftEarly(), std::runtime_error);
    wk::Log::Write("loud");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "loud\n");
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"inner", "outer", "loud"}));
    EXPECT_EQ(ReadAll(log.file), "inner\nouter\nloud\n");
}

// The executable's default: nothing of the log on stderr from any thread, all of it in the file.
TEST(Log, EchoOffKeepsEveryThreadOffStderrButNotTheFile) {
    LogFile log;
    struct EchoOff {
        EchoOff() { wk::Log::SetEchoToStderr(false); }
        ~EchoOff() { wk::Log::SetEchoToStderr(true); }
    };
    ::testing::internal::CaptureStderr();
    {
        EchoOff off;
        wk::Log::Write("main");
        std::thread([] { wk::Log::Write("worker"); }).join();
    }
    wk::Log::Write("back on");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "back on\n");
    EXPECT_EQ(ReadAll(log.file), "main\nworker\nback on\n");
}
