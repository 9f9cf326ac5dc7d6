/*
 * Checks which addresses Device::OpenAddress accepts, what it hands to the opener program, and how
 * StorePageFor turns market links into store pages. The fixture puts a small shell script on PATH
 * and makes it the device's opener. A test calls NewRecord to choose the output file, then
 * OpenAddress, and then WaitForRecord to read what the script received. NewRecord has to come
 * first, because the script learns the file name from the environment. Refusals are checked
 * through the captured log instead.
 */
#include "platform/device/open_address.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/core/log.h"
#include "platform/device/device.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A fake system opener on PATH that records its argument count and first argument.
class OpenAddressViaFakeOpener : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("wk_opener_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        const fs::path script = dir_ / "wk-fake-opener";
        // The script writes to a .tmp name and then renames it, so the record appears under its
        // final name already complete. WaitForRecord polls for existence alone and could otherwise
        // read half a record.
        std::ofstream(script)
            << "#!/bin/sh\n"
               "{ printf '%s\\n' \"$#\"; printf '%s' \"$1\"; } > \"$WK_OPENER_RECORD.tmp\"\n"
               "mv \"$WK_OPENER_RECORD.tmp\" \"$WK_OPENER_RECORD\"\n";
        fs::permissions(script, fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        // Copied into a string at once, because the pointer from getenv may stop being valid when
        // setenv changes PATH below.
        oldPath_ = path ? path : "";
        setenv("PATH", (dir_.string() + ":" + oldPath_).c_str(), 1);
        // Given as a bare name, so the device has to find it through PATH, where the fixture's
        // directory comes first.
        device_.SetOpener("wk-fake-opener");
    }
    void TearDown() override {
        setenv("PATH", oldPath_.c_str(), 1);
        unsetenv("WK_OPENER_RECORD");
        fs::remove_all(dir_);
    }

    fs::path NewRecord() {
        // Each call gets a fresh name, starting with record1, so output from an earlier opener
        // can't be taken for the current one.
        const fs::path record = dir_ / ("record" + std::to_string(++records_));
        setenv("WK_OPENER_RECORD", record.c_str(), 1);
        return record;
    }

    // The recorded "$#\n$1", once the opener has run (generous bound: only guards a hang).
    static std::string WaitForRecord(const fs::path& record) {
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (!fs::exists(record) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(2ms);
        // If the opener did not run in time, the file can't be opened and the result is an empty
        // string, which fails the caller's comparison.
        std::ifstream in(record, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir_;
    std::string oldPath_;
    int records_ = 0;
    wk::Device device_;
};

TEST_F(OpenAddressViaFakeOpener, OpenAddressPassesHostileTextAsExactlyOneArgument) {
    const std::string pwned = (dir_ / "pwned").string();
    const std::string accepted[] = {
        "https://example.com/store?id=1&x=2",
        "HTTP://EXAMPLE.COM/",
        "https://example.com/a;rm -rf ~",
        "https://example.com/$(touch " + pwned + ")",
        "https://example.com/`touch " + pwned + "`",
        "https://example.com/a b  c",
        "https://example.com/'\"\\*?|&>x",
        "https://example.com/ --help",
        "https://例え.jp/パス",
    };
    for (const std::string& address : accepted) {
        SCOPED_TRACE(address);
        const fs::path record = NewRecord();
        ASSERT_TRUE(device_.OpenAddress(address));
        // The leading 1 is the argument count, and the rest must equal the address byte for byte.
        // An address split at its spaces would give a higher count.
        EXPECT_EQ(WaitForRecord(record), "1\n" + address);
    }
    // The two touch commands in the table would create this file if a shell had interpreted the
    // address.
    EXPECT_FALSE(fs::exists(pwned));
}

TEST_F(OpenAddressViaFakeOpener, OpenAddressRefusesWithOneLogLine) {
    // The entry with a zero byte gives its length, 20 + 2 = 22, since the string would otherwise
    // end at that byte. The last entry is 10 + 9000 = 9010 bytes long and tests the length limit.
    const std::string refused[] = {
        "-https://example.com",
        "--help",
        "https://example.com/\nrm -rf ~",
        "https://example.com/\r",
        "https://example.com/\tx",
        std::string("https://example.com/\0x", 22),
        "https://example.com/\x7f",
        "https://example.com/\xc2\x85",  // NEL, a control in UTF-8
        "\x1b]8;;https://example.com",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "JavaScript:alert(1)",
        "ftp://example.com/",
        "data:text/html,<script>1</script>",
        "about:blank",
        "/etc/passwd",
        "example.com",
        "https:",
        "https://",
        "http:///etc/passwd",
        "market:",
        "market://details?id=com.example.wakeup/../x",
        "",
        std::string(9000, 'a').insert(0, "https://x/"),
    };
    for (const std::string& address : refused) {
        // PrintToString escapes control and zero bytes, so a failing case can be read in the test
        // output.
        SCOPED_TRACE(::testing::PrintToString(address));
        const fs::path record = NewRecord();
        wk::Log::Capture capture;
        wk::Log::Quiet quiet;
        EXPECT_FALSE(device_.OpenAddress(address));
        // Asserted before indexing, since Lines()[0] needs at least one line. Exactly one line per
        // refusal is part of what is tested.
        ASSERT_EQ(capture.Lines().size(), 1u);
        EXPECT_EQ(capture.Lines()[0].rfind("OpenAddress refused: ", 0), 0u) << capture.Lines()[0];
        // Refusal happens before anything is started, so there is nothing to wait for.
        EXPECT_FALSE(fs::exists(record));
    }
}

TEST_F(OpenAddressViaFakeOpener, MarketAddressOpensTheStorePage) {
    const fs::path record = NewRecord();
    // The referrer is already encoded and must come through as a%3Db, neither decoded nor encoded
    // a second time.
    ASSERT_TRUE(device_.OpenAddress("market://details?id=com.example.wakeup&referrer=a%3Db"));
    EXPECT_EQ(WaitForRecord(record),
              "1\nhttps://play.google.com/store/apps/details?id=com.example.wakeup&referrer=a%3Db");
}

TEST(StorePageFor, MapsOnlyPlainStoreLinks) {
    const std::string page = "https://play.google.com/store/apps/details?id=";
    struct Case {
        std::string address, page;  // page "" when refused
    };
    // The result puts id first whatever the order in the link, and drops parameters other than
    // referrer, such as hl and launch. In the referrer, a complete escape like %3D is kept, while
    // a stray percent sign becomes %25, so %zz turns into %25zz and %4 into %254. A repeated id or
    // referrer is refused.
    const Case cases[] = {
        {"market://details?id=com.example.wakeup", page + "com.example.wakeup"},
        {"MARKET://details?id=com.Example_2.a", page + "com.Example_2.a"},
        {"market://details?referrer=utm_source%3Dx%26y%3D1&id=com.example.app",
         page + "com.example.app&referrer=utm_source%3Dx%26y%3D1"},
        // Raw reserved, space and control bytes in the referrer are encoded, never passed on.
        {"market://details?id=a.b&referrer=x y/?\x01%zz%4",
         page + "a.b&referrer=x%20y%2F%3F%01%25zz%254"},
        {"market://details?id=a.b&referrer=", page + "a.b&referrer="},
        {"market://details?id=a.b&hl=en&launch=true", page + "a.b"},
        {"market://details?id=", ""},
        {"market://details?referrer=x", ""},
        {"market://details?", ""},
        {"market://details", ""},
        {"market://search?q=wakeup", ""},
        {"market://details/?id=a.b", ""},
        {"https://details?id=a.b", ""},
        {"market:", ""},
        {"", ""},
        {"market://details?id=wakeup", ""},  // one name is not a package
        {"market://details?id=a..b", ""},
        {"market://details?id=.a.b", ""},
        {"market://details?id=a.b.", ""},
        {"market://details?id=a.1b", ""},
        {"market://details?id=a.b%26x", ""},
        {"market://details?id=a.b/../c", ""},
        {"market://details?id=a.b c", ""},
        {"market://details?id=a.b\nc", ""},
        {std::string("market://details?id=a.b\0c", 25), ""},
        {"market://details?id=a.b;rm", ""},
        {"market://details?id=a.b&id=c.d", ""},
        {"market://details?id=a.b&referrer=x&referrer=y", ""},
        {"market://details?id=a.b#frag", ""},
        {"market://details?id=a.b" + std::string(300, 'c'), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.address));
        std::string why;
        EXPECT_EQ(wk::StorePageFor(c.address, why), c.page);
        // A reason must be given exactly when no page is returned: both being set, or both being
        // empty, fails the case.
        EXPECT_EQ(why.empty(), !c.page.empty()) << why;
    }
}

TEST_F(OpenAddressViaFakeOpener, MissingOpenerIsReportedNotFatal) {
    device_.SetOpener("wk-no-such-opener");
    wk::Log::Capture capture;
    wk::Log::Quiet quiet;
    // The failure to start has to be known by the time the call returns, since the result is false
    // and the log line is checked without waiting.
    EXPECT_FALSE(device_.OpenAddress("https://example.com/"));
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_NE(capture.Lines()[0].find("wk-no-such-opener"), std::string::npos);
}

TEST(OpenAddress, OpenerChoice) {
    wk::Device d;
    // Cleared first because a value inherited from the surrounding environment would hide the
    // default.
    unsetenv("WAKEUP_OPENER");
    EXPECT_EQ(d.Opener(), "xdg-open");
    setenv("WAKEUP_OPENER", "my-opener", 1);
    // The same device gives a new answer after setenv, so the variable is read when Opener is
    // called and not at construction. An opener set explicitly takes priority over it, as the next
    // step shows.
    EXPECT_EQ(d.Opener(), "my-opener");
    d.SetOpener("set-opener");
    EXPECT_EQ(d.Opener(), "set-opener");
    unsetenv("WAKEUP_OPENER");
}

}  // namespace
