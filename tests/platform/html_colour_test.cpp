/*
 * Runs a table of texts through ParseHtmlColour, checking both the verdict and the four channels
 * written.
 */
#include "platform/net/html_colour.h"

#include <gtest/gtest.h>

namespace {

TEST(HtmlColour, ParsesTheWebForms) {
    const struct {
        const char* text;
        bool ok;
        // Short forms double each digit: f becomes 0xFF = 255 and 8 becomes 0x88 = 136. Four
        // digits carry alpha last, so "#FF80" is a valid short form giving 255, 255, 136 with
        // alpha 0.
        wk::Rgba rgba;
    } cases[] = {
        {"#FF8000", true, {255, 128, 0, 255}},
        {"#ff800080", true, {255, 128, 0, 128}},
        {"#f80", true, {255, 136, 0, 255}},
        {"#f808", true, {255, 136, 0, 136}},
        {"#000000", true, {0, 0, 0, 255}},
        {"#aBcDeF", true, {171, 205, 239, 255}},
        {"FF8000", false, {}},
        {"#", false, {}},
        {"#FF80", true, {255, 255, 136, 0}},
        {"#FF800", false, {}},
        {"#GG0000", false, {}},
        {"#FF8000 ", false, {}},
        {"", false, {}},
        {"#-F8000", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        wk::Rgba out{1, 2, 3, 4};
        EXPECT_EQ(wk::ParseHtmlColour(c.text, out), c.ok);
        const wk::Rgba expected = c.ok ? c.rgba : wk::Rgba{1, 2, 3, 4};
        EXPECT_EQ(out, expected);  // untouched on failure
    }
}

}  // namespace
