// The pager, driven by pointer drags through the real gesture recogniser and by its buttons.
#include "menus/swipe_menu.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "menus/b_toggle.h"
#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/core/log.h"

namespace {

using nlohmann::json;
using wk::PointerEvent;

constexpr float kWW = 1000;  // plate width; the screen is 1280 px wide, so 1.28 px per unit

class SwipeMenuTest : public ::testing::Test {
  protected:
    SwipeMenu& Load(int plates, int start, float width = kWW) {
        json dots = json::array(), paths = json::array();
        for (int i = 0; i < plates; ++i) {
            dots.push_back({{"name", std::to_string(i)},
                            {"components", {{{"type", "BToggle"}, {"toggle", "./Lit"}}}},
                            {"children", {{{"name", "Lit"}}}}});
            paths.push_back("./Dots/" + std::to_string(i));
        }
        json pager = {{"type", "SwipeMenu"},      {"WW", width},         {"countOfStages", plates},
                      {"curToggle", start},       {"menus", "./Plates"}, {"leftButton", "./Left"},
                      {"rightButton", "./Right"}, {"toggles", paths},    {"time", 0.5}};
        json doc = {{"objects",
                     {{{"name", "Pager"},
                       {"components", {pager}},
                       {"children",
                        {{{"name", "Plates"}, {"position", {-kWW * start, 0}}},
                         {{"name", "Dots"}, {"children", dots}},
                         {{"name", "Left"}},
                         {{"name", "Right"}}}}}}}};
        engine.LoadSceneFromJson("Main", doc, "Main.json", wk::LoadMode::Single);
        engine.Frame();
        return *engine.Find("Pager")->GetComponent<SwipeMenu>();
    }
    float RowX() { return engine.Find("Pager/Plates")->localPosition.x; }
    std::string LitDots(int plates) {
        std::string lit;
        for (int i = 0; i < plates; ++i)
            if (engine.Find("Pager/Dots/" + std::to_string(i) + "/Lit")->activeSelf())
                lit += std::to_string(i);
        return lit;
    }

    // Down at x, moves in steps of 50 px to x + dx, a frame after each; no release.
    void Drag(float x, float dx) {
        engine.input().Push({PointerEvent::Kind::Down, {x, 360}});
        engine.Frame();
        int steps = std::max(1, static_cast<int>(std::abs(dx) / 50));
        for (int i = 1; i <= steps; ++i) {
            engine.input().Push({PointerEvent::Kind::Move, {x + dx * i / steps, 360}});
            engine.Frame();
        }
    }
    void Release(float x) {
        engine.input().Push({PointerEvent::Kind::Up, {x, 360}});
        engine.Frame();
    }
    void Swipe(float x, float dx) {
        Drag(x, dx);
        Release(x + dx);
    }

    wk::Engine engine;
};

TEST_F(SwipeMenuTest, AShortDragSettlesBackALongSwipeTurnsOnePageNeverPastTheEnds) {
    // 1000 ÷ 2.2 ≈ 455 px turns the page.
    const struct {
        int plates, start;
        float dx;  // finger motion in px, negative to the left
        int end;
    } cases[] = {
        {4, 0, -400, 0}, {4, 0, -600, 1}, {4, 1, 600, 0}, {4, 0, 600, 0},
        {4, 3, -600, 3}, {4, 2, 400, 2},  {2, 1, 600, 0}, {2, 0, -900, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.plates) + " plates, from " + std::to_string(c.start) +
                     " by " + std::to_string(c.dx) + " px");
        SwipeMenu& pager = Load(c.plates, c.start);
        Swipe(c.dx < 0 ? 1000.f : 200.f, c.dx);
        EXPECT_EQ(pager.curToggle, c.end);
        engine.RunFor(1);
        EXPECT_NEAR(RowX(), -kWW * c.end, 0.01);
        EXPECT_EQ(LitDots(c.plates), std::to_string(c.end));
        EXPECT_EQ(engine.Find("Pager/Left")->activeSelf(), c.end != 0);
        EXPECT_EQ(engine.Find("Pager/Right")->activeSelf(), c.end != c.plates - 1);
    }
}

TEST_F(SwipeMenuTest, TheRowFollowsTheFingerAndResistsPastEitherEnd) {
    const float b = 300 / 1.28f;  // 300 px in pager units
    const struct {
        int plates, start;
        float dx;
        float rowX;
    } cases[] = {
        {4, 0, -300, -b},                 // towards the next plate: follows
        {4, 0, 300, (b / 1.28f) * 0.5f},  // right of the first plate: half of b ÷ coefScreen
        {4, 3, -300, -3 * kWW - (b / 1.28f) * 0.5f},  // left of the last plate
        {4, 2, 300, b - 2 * kWW},
        // One plate is first and last: the first plate's rule decides, so only a drag to the
        // right resists.
        {1, 0, -300, -b},
        {1, 0, 300, (b / 1.28f) * 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.plates) + " plates, from " + std::to_string(c.start) +
                     " by " + std::to_string(c.dx));
        Load(c.plates, c.start);
        Drag(600, c.dx);
        EXPECT_NEAR(RowX(), c.rowX, 0.05);
        Release(600 + c.dx);
    }
}

TEST_F(SwipeMenuTest, ButtonsIgnorePressesFromTheFirstMoveOfADragUntilHalfASecondAfterTheSettle) {
    SwipeMenu& pager = Load(4, 1);
    EXPECT_TRUE(pager.canClickButton);
    Drag(600, -100);
    EXPECT_FALSE(pager.canClickButton);
    pager.BT_Right();
    pager.BT_Toggle(3);
    EXPECT_EQ(pager.curToggle, 1);
    Release(500);  // short: settles back, and the settle starts now
    engine.RunFor(0.45);
    EXPECT_FALSE(pager.canClickButton);
    engine.RunFor(0.1);
    EXPECT_TRUE(pager.canClickButton);
    pager.BT_Right();
    EXPECT_EQ(pager.curToggle, 2);
}

TEST_F(SwipeMenuTest, MoveToPlateIsQuickLightsItsDotAndLeavesSwipesOn) {
    SwipeMenu& pager = Load(2, 0);
    pager.MoveToPlate(1);
    EXPECT_TRUE(pager.canSwipe);
    engine.RunFor(0.12);
    EXPECT_NEAR(RowX(), -kWW, 0.01);
    EXPECT_EQ(LitDots(2), "1");
    Swipe(200, 600);  // straight back
    EXPECT_EQ(pager.curToggle, 0);
}

TEST_F(SwipeMenuTest, PageButtonsAndDotsMoveThePlatesAndSwipesWaitAfterAPageChange) {
    SwipeMenu& pager = Load(4, 0);
    pager.BT_Right();
    EXPECT_EQ(pager.curToggle, 1);
    EXPECT_FALSE(pager.canSwipe);
    Swipe(1000, -600);  // within half a second of the page change: not honoured
    EXPECT_EQ(pager.curToggle, 1);
    engine.RunFor(1);
    pager.BT_Toggle(3);
    EXPECT_EQ(pager.curToggle, 3);
    engine.RunFor(1);
    pager.MoveRight();  // on the last plate it only settles
    EXPECT_EQ(pager.curToggle, 3);
    engine.RunFor(1);
    pager.BT_Left();
    EXPECT_EQ(pager.curToggle, 2);
    engine.RunFor(1);
    EXPECT_NEAR(RowX(), -2 * kWW, 0.01);
    EXPECT_EQ(LitDots(4), "2");
}

TEST_F(SwipeMenuTest, APagerWithoutAPlateWidthLogsOnceAndIgnoresDrags) {
    wk::Log::Capture log;
    wk::Log::Quiet quiet;
    SwipeMenu& pager = Load(2, 0, 0);
    Swipe(1000, -600);
    engine.RunFor(1);
    EXPECT_EQ(pager.curToggle, 0);
    EXPECT_EQ(RowX(), 0);
    EXPECT_TRUE(log.Contains(
        "SwipeMenu on \"Pager\" needs a plate width (WW) and plate count above 0; drags are "
        "ignored"));
}

}  // namespace
