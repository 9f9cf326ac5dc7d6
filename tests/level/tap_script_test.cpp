/*
 * Checks the text form of tap scripts: entries of time and target, joined by semicolons, which are
 * parsed into a list in time order and written back as text. A target is an object, a world point,
 * or a button press given by scene and path. Parse gives an empty result and fills the error
 * string on a bad entry, so the tests look at the result before the taps or the message. The round
 * trips need ToText to write a form that Parse reads back to the same text.
 */
#include "level/runner/tap_script.h"

#include <gtest/gtest.h>

TEST(TapScript, ParsesTargetsPointsAndOrder) {
    std::string error;
    auto s = TapScript::Parse(" 3.0:Fan ; 1.5:Ice 2;4:1.5,-0.5;2:Stage/Pusher, left", error);
    ASSERT_TRUE(s) << error;
    ASSERT_EQ(s->taps.size(), 4u);
    EXPECT_EQ(s->taps[0].target, "Ice 2");
    EXPECT_DOUBLE_EQ(s->taps[0].time, 1.5);
    EXPECT_EQ(s->taps[1].target, "Stage/Pusher, left");  // a comma alone does not make a point
    EXPECT_EQ(s->taps[2].target, "Fan");
    EXPECT_TRUE(s->taps[3].atPoint);
    EXPECT_EQ(s->taps[3].point, wk::Vec2(1.5f, -0.5f));
    EXPECT_EQ(s->ToText(), "1.5:Ice 2;2:Stage/Pusher, left;3:Fan;4:1.5,-0.5");
    auto again = TapScript::Parse(s->ToText(), error);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->ToText(), s->ToText());
    EXPECT_TRUE(TapScript::Parse("", error)->taps.empty());
}

TEST(TapScript, TakesTheEdgesOfItsRanges) {
    std::string error;
    // 1e-999 is too small for a double and is taken as a time near zero, so the Ice tap sorts
    // ahead of the one at 3600. Both limits are inclusive.
    auto s = TapScript::Parse("3600:-10000,10000;1e-999:Ice", error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->taps[0].target, "Ice");
    EXPECT_EQ(s->taps[1].point, wk::Vec2(-10000, 10000));
}

TEST(TapScript, RejectsBadEntriesWithAReason) {
    struct Case {
        const char* text;
        const char* words;
    } cases[] = {
        {"1.5", "expected TIME:TARGET"},
        {"x:Ice", "not a time"},
        {"-1:Ice", "not a time"},
        {"1:", "no target"},
        {"1:Ice;nan:Fan", "tap 2"},
        {"1e999:Ice", "not a time"},
        {"4000:Ice", "after the longest run (3600 s)"},
        // Points that a float cannot place, or that no level reaches: never a null in the output.
        {"1:1e300,0", "point 1e300,0 is outside the world"},
        {"1:0,-1e999", "outside the world"},
        {"1:nan,1", "outside the world"},
        {"1:1,inf", "outside the world"},
        {"1:10001,0", "outside the world"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(TapScript::Parse(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.words), std::string::npos) << c.text << " -> " << error;
    }
}

TEST(TapScript, ReadsButtonPressesBySceneAndPath) {
    std::string error;
    auto s = TapScript::Parse("2:Ice;0.5:ui: Main/Canvas/MainMenu/BT_Play", error);
    ASSERT_TRUE(s) << error;
    ASSERT_EQ(s->taps.size(), 2u);
    const ScriptTap& press = s->taps[0];
    EXPECT_TRUE(press.ui);
    EXPECT_EQ(press.scene, "Main");
    EXPECT_EQ(press.target, "Canvas/MainMenu/BT_Play");
    // The press was written second but sorts first: it is numbered by its place in the text, not
    // in the list.
    EXPECT_EQ(press.Describe(), "ui press 2 (0.5:ui:Main/Canvas/MainMenu/BT_Play)");
    EXPECT_FALSE(s->taps[1].ui);
    EXPECT_EQ(s->taps[1].Describe(), "tap 1 (2:Ice)");
    EXPECT_EQ(TapScript::Parse(s->ToText(), error)->ToText(), s->ToText());
    // In turn: no slash, an empty scene, an empty path, and nothing at all.
    for (const char* bad : {"1:ui:Main", "1:ui:/Canvas/X", "1:ui:Main/", "1:ui:"}) {
        EXPECT_FALSE(TapScript::Parse(bad, error)) << bad;
        EXPECT_NE(error.find("tap 1: \""), std::string::npos) << error;
        EXPECT_NE(error.find("expected ui:SCENE/PATH"), std::string::npos) << error;
    }
}
