// The level controller on its own: taps from creation, one outcome per level, the three star
// flags, the countdown and the R key.
#include <SDL_keycode.h>

#include "level/level_context.h"
#include "level/level_framing.h"
#include "level/level_timer.h"
#include "level_fixture.h"
#include "platform/render/camera.h"
#include "platform/ui/text.h"

using namespace leveltest;

TEST_F(LevelTest, OnItsOwnTapsAreAllowedFromCreation) {
    json camera = Camera();
    // The mask and clear mode are set to differ from what is expected below, so the checks prove
    // that starting the level changes them.
    camera["components"][0]["cullingMask"] = {"Default"};
    camera["components"][0]["clear"] = "depth";
    Universe& u = Load({camera});
    EXPECT_TRUE(u.canTap);
    // The line is logged once for each new controller; the restart tests below count restarts by
    // it.
    EXPECT_EQ(log.Count("CAN TAP"), 1u);
    // The level camera clears to the sky and also draws the "Ignore Raycast" layer.
    auto& cam = Get<wk::Camera>("Camera");
    EXPECT_EQ(cam.clear, wk::ClearMode::Sky);
    EXPECT_TRUE(cam.cullingMask.Has(wk::kIgnoreRaycastLayer));
    // Layer 0 was in the scene's own mask: the extra layer is added to it and does not replace it.
    EXPECT_TRUE(cam.cullingMask.Has(0));
}

TEST_F(LevelTest, OutcomeIsResolvedOnceAndALossWinsATie) {
    struct Case {
        bool win, lose;
        LevelOutcome::Kind expected;
    };
    for (Case c :
         {Case{true, false, LevelOutcome::Kind::Win}, Case{false, true, LevelOutcome::Kind::Lose},
          Case{true, true, LevelOutcome::Kind::Lose}}) {
        SCOPED_TRACE(testing::Message() << "win " << c.win << " lose " << c.lose);
        outcomes.clear();
        // A scene that can be loaded again by name, since the rows with a loss restart it.
        engine.LoadScene("Bare");
        // A restart destroys the controller, so this handle tells whether the level was reloaded.
        // A plain pointer would dangle.
        wk::Handle<Universe> first = Universe::instance;
        first->isWin = c.win;
        first->isLose = c.lose;
        engine.Frame();
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0].kind, c.expected);
        // A loss on its own restarts the level at once: a fresh controller.
        EXPECT_EQ(!first, c.lose);
        // Later flag changes of a resolved level do nothing.
        if (first) {
            // The win is already resolved, so this late loss must neither report a second outcome
            // nor restart the level.
            first->isLose = true;
            Run(0.2);
            EXPECT_EQ(outcomes.size(), 1u);
            EXPECT_TRUE(first);
        }
    }
}

TEST_F(LevelTest, StarsFollowCoffeeAndTimeLeftAtResolution) {
    struct Case {
        bool coffee;
        int timer;
        bool star2, star3;
    };
    // The two stars are independent: coffee alone gives the second, and a timer above zero, even
    // by 1, gives the third.
    for (Case c : {Case{false, 0, false, false}, Case{true, 0, true, false},
                   Case{false, 1, false, true}, Case{true, 5, true, true}}) {
        SCOPED_TRACE(testing::Message() << "coffee " << c.coffee << " timer " << c.timer);
        outcomes.clear();
        Universe& u = Load({Camera()});
        u.isCollectedCoffee = c.coffee;
        // StartTimer is not called, so this value stands unchanged until the frame resolves the
        // win.
        u.currTimer = c.timer;
        u.isWin = true;
        engine.Frame();
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0].kind, LevelOutcome::Kind::Win);
        EXPECT_EQ(outcomes[0].coffee, c.star2);
        EXPECT_EQ(outcomes[0].timeLeft, c.star3);
    }
}

TEST_F(LevelTest, CountdownTicksOnGameTimeFromTheFirstTapUntilStopped) {
    struct Case {
        const char* name;
        int start;
        bool started;
        double stopAt;  // game time of the win contact (timerStop); < 0: never
        double timeScale;
        // Used only when started is true; the idle row makes no call at all.
        int startCalls;
        double seconds;
        int expected;
    };
    // The runs end 0.1 s past a whole second, so that the last tick due has surely come: from 5,
    // the ticks at 1 s and 2 s leave 3 after 2.1 s. With the stop at 0.5 s, the tick waiting for 1
    // s still takes 5 to 4, and no other follows.
    const Case cases[] = {
        {"idle until the first tap", 5, false, -1, 1, 1, 3.1, 5},
        {"one second a tick", 5, true, -1, 1, 1, 2.1, 3},
        {"stops at zero", 2, true, -1, 1, 1, 4.1, 0},
        {"frozen game time", 5, true, -1, 0, 1, 3.1, 5},
        {"a second start makes no second chain", 5, true, -1, 1, 2, 2.1, 3},
        {"a waiting tick still counts after the stop", 1, true, 0.5, 1, 1, 3.1, 0},
        {"the stop ends the chain after that tick", 5, true, 0.5, 1, 1, 3.1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Universe& u = Load({Camera()});
        u.currTimer = c.start;
        engine.time().timeScale = c.timeScale;
        if (c.started)
            for (int i = 0; i < c.startCalls; ++i) u.StartTimer();
        if (c.stopAt >= 0) {
            Run(c.stopAt);
            u.timerStop = true;
            Run(c.seconds - c.stopAt);
        } else {
            Run(c.seconds);
        }
        EXPECT_EQ(u.currTimer, c.expected);
        // The rows share one engine, so a frozen clock must not carry over into the next one.
        engine.time().timeScale = 1;
    }
}

TEST_F(LevelTest, ATickBeforeTheMonsterWakesCostsTheThirdStar) {
    // The win contact comes at 0.5 s with one second left; the monster's Win event either
    // beats the waiting tick (1.0 s) or comes after it.
    for (double winAt : {0.8, 1.3}) {
        SCOPED_TRACE(winAt);
        outcomes.clear();
        Universe& u = Load({Camera()});
        u.currTimer = 1;
        u.StartTimer();
        Run(0.5);
        u.timerStop = true;
        Run(winAt - 0.5);
        u.isWin = true;
        engine.Frame();
        ASSERT_EQ(outcomes.size(), 1u);
        // At 0.8 s the tick is still waiting and the timer reads 1, which keeps the star. At 1.3 s
        // the tick has brought it to 0, although the contact came before it.
        EXPECT_EQ(outcomes[0].timeLeft, winAt < 1.0);
    }
}

TEST_F(LevelTest, HoldingRRestartsTheLevelEveryFrame) {
    engine.LoadScene("Bare");
    // Drops the line logged by the first load, so that only restarts are counted.
    log.Clear();
    engine.input().SetKey(SDLK_r, true);
    engine.Frame();
    for (int i = 0; i < 4; ++i) engine.Frame();
    // Five frames ran with the key down. Each restart brings a new controller with its own line,
    // and the check asks for at least four.
    EXPECT_GE(log.Count("CAN TAP"), 4u);
    engine.input().SetKey(SDLK_r, false);
    log.Clear();
    // Taken after the key is up: this controller must live through the next half second without
    // another restart.
    wk::Handle<Universe> u = Universe::instance;
    Run(0.5);
    EXPECT_EQ(log.Count("CAN TAP"), 0u);
    EXPECT_TRUE(u);
}

TEST_F(LevelTest, AShortPressOfRRestartsTheLevelOnce) {
    engine.LoadScene("Bare");
    engine.Frame();
    log.Clear();
    wk::Handle<Universe> before = Universe::instance;
    engine.input().SetKey(SDLK_r, true);
    // Both changes fall between two frames, so the key is already up when the frame runs. The
    // press itself has to be remembered, and used up by a single restart.
    engine.input().SetKey(SDLK_r, false);  // up again before the frame looks
    Run(0.5);
    EXPECT_FALSE(before);
    EXPECT_EQ(log.Count("CAN TAP"), 1u);
}

TEST_F(LevelTest, RestartClearsTheLevelsSounds) {
    engine.LoadScene("Bare");
    // Sounds of the second channel live under the sound manager, which outlives the reload.
    SoundManager& m = *SoundManager::instance;
    // Counts the sounds still alive over all three lists. A handle whose sound is destroyed turns
    // false, so entries left in a list do not count.
    auto playing = [&] {
        std::size_t n = 0;
        for (auto* list : {&m.soundClips_ch1, &m.soundClips_ch2, &m.soundClips_ch3})
            for (auto& h : *list) n += static_cast<bool>(h);
        return n;
    };
    for (int channel = 1; channel <= 3; ++channel)
        SoundManager::PlaySfx("break_ice", 1, "sound", false, channel);
    // Without three live sounds here, the zero after the restart would prove nothing.
    ASSERT_EQ(playing(), 3u);
    // The loss serves only to cause a restart in the next frame.
    Universe::instance->isLose = true;
    engine.Frame();
    EXPECT_EQ(playing(), 0u);
    ASSERT_TRUE(Universe::instance);  // the level is back
}

TEST_F(LevelTest, ARestartThatCannotLoadKeepsTheLevelPlaying) {
    // Built from code: there is no file to reload it from.
    Universe& u = Load({Camera()}, "Unsaved");
    wk::Handle<Universe> h(&u);
    u.isLose = true;
    engine.Frame();
    // The old controller must not be destroyed before the reload is known to work.
    EXPECT_TRUE(h);
    int failures = 0;
    // rfind with position 0 can match only at the start of the line, so this counts the lines that
    // begin with the words.
    for (auto& line : log.Lines()) failures += line.rfind("Restart failed", 0) == 0;
    EXPECT_EQ(failures, 1);
}

TEST(LevelText, IsStageAndLevelInPlainDecimal) {
    EXPECT_EQ(LevelText(1, 10), "1_10");
    EXPECT_EQ(LevelText(2, 7), "2_7");
}

TEST(CountdownLength, AddsTheLevelAndRemoteBonuses) {
    struct Case {
        bool inside;
        int level;
        bool ab1, ab2;
        int expected;
    };
    // From the base of 10, the first flag adds 2 and the second 2 more. Inside, levels 1 and 15
    // add 2 and level 16 adds 1, so the last row gives 10 + 2 + 2 + 2 = 16.
    for (Case c : {Case{false, 0, false, false, 10}, Case{false, 0, true, false, 12},
                   Case{false, 0, true, true, 14}, Case{true, 15, false, false, 12},
                   Case{true, 16, false, false, 11}, Case{true, 1, true, true, 16}}) {
        SCOPED_TRACE(testing::Message() << c.inside << " " << c.level << " " << c.ab1 << c.ab2);
        EXPECT_EQ(CountdownLength(10, c.inside, c.level, c.ab1, c.ab2), c.expected);
    }
}

TEST_F(LevelTest, LevelTimerShowsTheCountdownInTheSceneOnItsOwn) {
    Universe& u =
        Load({Camera(),
              {{"name", "Timer"},
               {"components", {{{"type", "Animator"}}, {{"type", "LevelTimer"}, {"timer", 4}}}},
               {"children", {{{"name", "Digits"}, {"components", {{{"type", "Text"}}}}}}}}});
    auto& digits = Get<wk::Text>("Timer/Digits");
    // The timer's length has reached the controller by the end of Load, but it does not run down
    // until StartTimer.
    EXPECT_EQ(u.currTimer, 4);
    EXPECT_EQ(digits.text, "4");
    Run(0.5);
    EXPECT_EQ(State("Timer"), 0);  // no warning above 3
    u.StartTimer();
    // The warning animation follows the digits shown: "3" gives 4 ... "0" gives 1.
    for (int shown = 3; shown >= 0; --shown) {
        Run(1.0);
        engine.Frame();  // the digits follow the tick one frame later,
        engine.Frame();  // the animation the digits one frame after that
        EXPECT_EQ(digits.text, std::to_string(shown));
        EXPECT_EQ(State("Timer"), shown + 1);
    }
    // A won level keeps the digits it showed.
    u.currTimer = 7;
    // The timer was just set to 7, a number not shown so far: if the win did not hold the digits,
    // they would change to it.
    u.isWin = true;
    Run(0.1);
    EXPECT_EQ(digits.text, "0");
}

TEST(LevelFramingRules, TheViewGrowsToTheLevelAndStandsOnItsFloor) {
    struct Case {
        const char* name;
        LevelBounds bounds;
        float aspect, minSize, topShare;
        LevelFraming expected;
    };
    // The size is half the view's height, the largest of three: the minimum, half the level's
    // width over the aspect, and half its height over the share below the bar. Wide landscape: 16
    // / (16/9) = 9; portrait: 9 / 0.5 = 18; under the bar: 6 / 0.75 = 8. The centre's y is the
    // level's bottom plus the size, as in -6 + 9 = 3, which puts the floor on the lower edge.
    const Case cases[] = {
        {"small level keeps its size", {{-4, -3}, {4, 3}}, 16 / 9.f, 5, 0, {{0, 2}, 5}},
        {"wide level, landscape", {{-16, -6}, {16, 4}}, 16 / 9.f, 5, 0, {{0, 3}, 9}},
        {"wide level, portrait", {{-9, -6}, {9, 4}}, 0.5f, 5, 0, {{0, 12}, 18}},
        {"tall level under the bar", {{-2, -6}, {2, 6}}, 16 / 9.f, 5, 0.25f, {{0, 2}, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelFraming f = FrameLevel(c.bounds, c.aspect, c.minSize, c.topShare);
        EXPECT_FLOAT_EQ(f.size, c.expected.size);
        EXPECT_FLOAT_EQ(f.center.x, c.expected.center.x);
        EXPECT_FLOAT_EQ(f.center.y, c.expected.center.y);
    }
}

TEST_F(LevelTest, ALevelWiderThanTheViewIsFramedWholeInAnyWindow) {
    // The quarter turn makes the 2x30 sprite 30 wide and 2 high: x from -9 to 21, y from -5 to -3.
    // Framing by the unturned size would cut off both ends.
    json wide = {{"name", "Wide"},
                 {"position", {6, -4}},
                 {"rotation", 90},
                 {"components", {{{"type", "SpriteRenderer"}, {"size", {2, 30}}}}}};
    json high = {{"name", "High"},
                 {"position", {-2, 7}},
                 {"components", {{{"type", "SpriteRenderer"}, {"size", {1, 1}}}}}};
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{720, 1280}, std::pair{1600, 600}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        // The window is set before the load, because the level is framed in its first frame.
        engine.screen().width = w;
        engine.screen().height = h;
        Load({Camera(), wide, high});
        engine.Frame();  // framed at the level's start
        auto& cam = Get<wk::Camera>("Camera");
        wk::View view = cam.CurrentView();
        EXPECT_GE(cam.size, 5);
        // Every corner of both sprites is on the screen: (−9, −5) … (21, 7.5).
        for (wk::Vec2 corner : {wk::Vec2{-9, -5}, wk::Vec2{21, -3}, wk::Vec2{-2.5f, 7.5f}}) {
            wk::Vec2 px = view.ToScreen(corner);
            // Half a pixel is allowed for float rounding, as a corner may lie right on the edge.
            EXPECT_GE(px.x, -0.5f);
            EXPECT_LE(px.x, w + 0.5f);
            EXPECT_GE(px.y, -0.5f);
            EXPECT_LE(px.y, h + 0.5f);
        }
        // A resized window is framed again.
        engine.screen().width = h;
        engine.screen().height = w;
        engine.Frame();
        // The earlier view is a copy from before the resize, so it has to be taken again.
        view = cam.CurrentView();
        // Width and height have changed places, so x is now limited by h and y by w.
        EXPECT_LE(view.ToScreen({21, -3}).x, h + 0.5f);
        EXPECT_LE(view.ToScreen({-2.5f, 7.5f}).y, w + 0.5f);
    }
}
