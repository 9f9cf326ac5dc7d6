#include "platform/lazy/lazy_library.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/log.h"

// Stand-ins for a library's functions: one the test's own libraries do not have, one they do.
extern "C" int wk_no_such_function(int);
extern "C" double cbrt(double);

namespace {

wk::lazy::Library& Missing() {
    static wk::lazy::Library lib("libwakeup-no-such-library.so.7", "test sound");
    return lib;
}

wk::lazy::Library& Present() {
    static wk::lazy::Library lib("libm.so.6", "arithmetic");
    return lib;
}

int Count(const wk::Log::Capture& c, const std::string& text) {
    int n = 0;
    for (auto& line : c.Lines()) n += line.find(text) != std::string::npos;
    return n;
}

}  // namespace

WK_LAZY_FUNCTION(Missing(), int, wk_no_such_function, (int v), (v), -7)

// A library that is not there: every call gets the failure value, and the reason (naming the
// library and what it was for) is logged once, however many calls and functions ask.
TEST(LazyLibrary, AMissingLibraryFailsItsCallsAndIsNamedOnce) {
    wk::Log::Capture capture;
    wk::Log::Quiet quiet;
    EXPECT_EQ(wk_no_such_function(1), -7);
    EXPECT_EQ(wk_no_such_function(2), -7);
    EXPECT_EQ(Missing().Find("another_function"), nullptr);
    EXPECT_FALSE(Missing().opened());
    const std::string why = wk::lazy::FailureText(Missing());
    EXPECT_NE(
        why.find("libwakeup-no-such-library.so.7 cannot be loaded, so there is no test sound"),
        std::string::npos)
        << why;
    EXPECT_EQ(Count(capture, "libwakeup-no-such-library.so.7"), 1);
}

// A library that is there: its functions are found and called; a function it lacks is named.
TEST(LazyLibrary, APresentLibraryGivesItsFunctionsAndNamesAMissingOne) {
    auto* cube = reinterpret_cast<decltype(&::cbrt)>(Present().Find("cbrt"));
    ASSERT_NE(cube, nullptr);
    EXPECT_DOUBLE_EQ(cube(27.0), 3.0);
    EXPECT_TRUE(Present().opened());
    EXPECT_STREQ(Present().failure(), "");

    wk::Log::Quiet quiet;
    EXPECT_EQ(Present().Find("wk_not_in_libm"), nullptr);
    EXPECT_NE(std::string(Present().failure()).find("libm.so.6 has no wk_not_in_libm"),
              std::string::npos);
}
