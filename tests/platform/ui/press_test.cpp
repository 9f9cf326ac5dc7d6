/*
 * Checks how pointer events are shared between interface buttons and whatever lies behind them,
 * and what a press does to a button. Each test gets a fresh engine, loads a scene from embedded
 * JSON and sends events in screen pixels with y down, while the scene places its elements from the
 * canvas centre with y up. Results are read from two tallies: the clicks that bound events report
 * to a component in the scene, and the events that get past the interface to a handler behind it.
 * Pushed events are followed by a frame before their outcome is checked.
 */
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/fade_group.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace wk {
namespace {

// The onClick entries in the scene reach this component by name: target Counter, op Count, and an
// arg that picks the tally. One component can therefore tell the buttons apart.
class ClickCounter : public Component {
  public:
    static void Describe(TypeBuilder<ClickCounter>& t) { t.Op("Count", &ClickCounter::Count); }
    void Count(std::string which) { ++clicks[which]; }
    std::map<std::string, int> clicks;
};
WK_COMPONENT(ClickCounter)

// Stands in for the level's tap handler.
struct LevelTaps : PointerHandler {
    // Counts raw events, so one tap that gets through adds two: the press and the release.
    int events = 0;
    bool OnPointer(const PointerEvent&) override {
        ++events;
        return true;
    }
};

// A 1000 × 600 screen and canvas: canvas unit = pixel; the screen centre is (500, 300).
const char* kScene = R"({"objects": [
  {"name": "Counter", "components": [{"type": "ClickCounter"}]},
  {"name": "UI", "components": [{"type": "Canvas", "sortOrder": 0}], "children": [
    {"name": "Play", "components": [
      {"type": "RectTransform", "anchoredPosition": [-300, 0], "sizeDelta": [200, 80]},
      {"type": "Image", "color": "#3FA34D"},
      {"type": "Button", "onClick": [{"target": "Counter", "op": "Count", "arg": "play"}]}],
     "children": [{"name": "Label", "components": [
      {"type": "RectTransform", "sizeDelta": [120, 40]},
      {"type": "Text", "text": "Play", "raycastTarget": true}]}]},
    {"name": "Locked", "components": [{"type": "FadeGroup", "interactable": false}], "children": [
      {"name": "Button", "components": [
        {"type": "RectTransform", "anchoredPosition": [0, 0], "sizeDelta": [200, 80]},
        {"type": "Image"},
        {"type": "Button", "onClick": [{"target": "Counter", "op": "Count", "arg": "locked"}]}]}]},
    {"name": "Ghost", "components": [{"type": "FadeGroup", "blocksRaycasts": false}], "children": [
      {"name": "Button", "components": [
        {"type": "RectTransform", "anchoredPosition": [300, 0], "sizeDelta": [200, 80]},
        {"type": "Image"},
        {"type": "Button", "onClick": [{"target": "Counter", "op": "Count", "arg": "ghost"}]}]}]},
    {"name": "Off", "components": [
      {"type": "RectTransform", "anchoredPosition": [0, 200], "sizeDelta": [200, 80]},
      {"type": "Image"},
      {"type": "Button", "interactable": false,
       "onClick": [{"target": "Counter", "op": "Count", "arg": "off"}]}]},
    {"name": "Plate", "components": [
      {"type": "RectTransform", "anchoredPosition": [-300, 200], "sizeDelta": [200, 80]},
      {"type": "Image", "sprite": "plate"},
      {"type": "Button", "pressedSprite": "plate_pressed",
       "onClick": [{"target": "Counter", "op": "Count", "arg": "plate"}]}]},
    {"name": "Under", "components": [
      {"type": "RectTransform", "anchoredPosition": [0, -200], "sizeDelta": [200, 80]},
      {"type": "Image"},
      {"type": "Button", "onClick": [{"target": "Counter", "op": "Count", "arg": "under"}]}]}]},
  {"name": "Popup", "components": [{"type": "Canvas", "sortOrder": 10}], "children": [
    {"name": "Cover", "components": [
      {"type": "RectTransform", "anchoredPosition": [0, -200], "sizeDelta": [300, 120]},
      {"type": "Image", "color": [0, 0, 0, 0.5]}]}]}
]})";

struct PressFixture : ::testing::Test {
    Engine engine;
    LevelTaps level;
    ClickCounter* counter = nullptr;
    void SetUp() override {
        engine.screen().width = 1000;
        engine.screen().height = 600;
        engine.LoadSceneFromJson("Menu", nlohmann::json::parse(kScene), "menu.json");
        // The interface has to see events before this handler does, or the cases that expect no
        // events at the level would fail.
        engine.input().AddHandler(&level, 100);
        counter = engine.Find("Counter")->GetComponent<ClickCounter>();
        engine.Frame();
    }
    // level is declared after engine and so is destroyed before it. The handler has to come out
    // while both still exist, or the engine would be left holding a dangling pointer.
    void TearDown() override { engine.input().RemoveHandler(&level); }
    // operator[] adds a zero entry for a name not clicked yet, so a button without clicks reads as
    // 0.
    int Clicks(const std::string& which) { return counter->clicks[which]; }
    void TapAt(Vec2 px) {
        engine.input().Tap(px);
        engine.Frame();
    }
};

TEST_F(PressFixture, PressesGoToTheInterfaceFirst) {
    struct Case {
        const char* what;
        Vec2 px;
        const char* button;  // whose click count goes up, or null
        int levelEvents;
    };
    // A pixel position is the element's offset from the centre with y turned over. Play at (-300,
    // 0) is centred on pixel (500 - 300, 300 - 0) = (200, 300), and Off at (0, 200) on (500, 300 -
    // 200) = (500, 100).
    const Case cases[] = {
        {"a button", {240, 300}, "play", 0},
        {"a label on a button", {200, 300}, "play", 0},
        {"a button in a group that is not interactable", {500, 300}, nullptr, 0},
        {"a button in a group that does not block", {800, 300}, nullptr, 2},
        {"a button that is switched off", {500, 100}, nullptr, 0},
        {"a button covered by a higher canvas", {500, 500}, nullptr, 0},
        {"empty space", {50, 50}, nullptr, 2},
    };
    for (const Case& c : cases) {
        // The cases share one scene and its tallies keep growing, so each case compares with a
        // copy taken just before its tap.
        std::map<std::string, int> before = counter->clicks;
        int levelBefore = level.events;
        TapAt(c.px);
        for (const char* name : {"play", "locked", "ghost", "off", "under"}) {
            // c.button is tested first because building a std::string from null is undefined. The
            // string also makes == compare characters and not addresses.
            int want = before[name] + (c.button && std::string(c.button) == name ? 1 : 0);
            EXPECT_EQ(Clicks(name), want) << c.what << ": clicks of " << name;
        }
        EXPECT_EQ(level.events - levelBefore, c.levelEvents) << c.what << ": events at the level";
    }
}

TEST_F(PressFixture, ReleasingOffTheButtonIsNoClickAndStaysInTheInterface) {
    // Play spans x 100 to 300 and y 260 to 340. The release at (600, 500) is well off it but
    // inside Popup's Cover, which spans x 350 to 650 and y 440 to 560.
    engine.input().Push({PointerEvent::Kind::Down, {200, 300}});
    engine.input().Push({PointerEvent::Kind::Move, {600, 500}});
    engine.input().Push({PointerEvent::Kind::Up, {600, 500}});
    engine.Frame();
    EXPECT_EQ(Clicks("play"), 0);
    EXPECT_EQ(level.events, 0);

    // Sliding off and back on before the release still counts.
    auto* play = engine.Find("UI/Play")->GetComponent<Button>();
    engine.input().Push({PointerEvent::Kind::Down, {200, 300}});
    engine.input().Push({PointerEvent::Kind::Move, {600, 500}});
    engine.Frame();
    EXPECT_FALSE(play->held());
    // This is not the point of the press, just another one inside Play: the pointer need not
    // return to where it went down.
    engine.input().Push({PointerEvent::Kind::Move, {210, 310}});
    engine.Frame();
    EXPECT_TRUE(play->held());
    engine.input().Push({PointerEvent::Kind::Up, {210, 310}});
    engine.Frame();
    EXPECT_EQ(Clicks("play"), 1);
}

TEST_F(PressFixture, ListenersAndPressesByCall) {
    auto* play = engine.Find("UI/Play")->GetComponent<Button>();
    auto* locked = engine.Find("UI/Locked/Button")->GetComponent<Button>();
    int heard = 0;
    play->onClick.AddListener([&] { ++heard; });
    // One press serves both kinds of receiver, the event bound in the scene and the listener added
    // in code. No frame runs before the checks, so both must have been called by the time Press
    // returns.
    EXPECT_TRUE(play->Press());
    EXPECT_EQ(Clicks("play"), 1);
    EXPECT_EQ(heard, 1);
    // This button's own interactable flag is untouched; the FadeGroup on its parent is what makes
    // Press refuse and return false.
    EXPECT_FALSE(locked->Press());
    EXPECT_FALSE(locked->IsInteractable());
    EXPECT_EQ(Clicks("locked"), 0);

    // The group opening up makes its buttons work again.
    engine.Find("UI/Locked")->GetComponent<FadeGroup>()->interactable = true;
    TapAt({500, 300});
    EXPECT_EQ(Clicks("locked"), 1);
}

TEST_F(PressFixture, HeldButtonShowsItsPressedPlate) {
    auto* image = engine.Find("UI/Plate")->GetComponent<Image>();
    auto* button = engine.Find("UI/Plate")->GetComponent<Button>();
    auto hold = [&] {
        engine.input().Push({PointerEvent::Kind::Down, {200, 100}});
        engine.Frame();
    };
    auto release = [&] {
        engine.input().Push({PointerEvent::Kind::Up, {200, 100}});
        engine.Frame();
    };
    hold();
    EXPECT_EQ(image->sprite, "plate_pressed");
    release();
    EXPECT_EQ(image->sprite, "plate");
    EXPECT_EQ(Clicks("plate"), 1);

    // A picture given while the button rests is the one it goes back to.
    image->sprite = "plate_gold";
    hold();
    EXPECT_EQ(image->sprite, "plate_pressed");
    // Switched off while held: its own picture, in the disabled colour.
    button->interactable = false;
    engine.Frame();
    EXPECT_EQ(image->sprite, "plate_gold");
    EXPECT_EQ(image->tint.a, button->disabledColor.a);
    // The pointer is still down from the last hold, so it is let go before the button is switched
    // on and pressed anew.
    release();
    button->interactable = true;
    hold();
    // No frame follows, so deactivating a held button must itself put the resting picture back;
    // waiting for the next update would leave the pressed one showing.
    engine.Find("UI/Plate")->SetActive(false);
    EXPECT_EQ(image->sprite, "plate_gold");
}

TEST_F(PressFixture, HiddenInterfaceLetsTapsThrough) {
    engine.Find("UI")->SetActive(false);
    // Popup is still active, but its Cover does not reach this point, so nothing of the interface
    // is in the way.
    TapAt({240, 300});
    EXPECT_EQ(Clicks("play"), 0);
    EXPECT_EQ(level.events, 2);

    // A button's own inactive object takes nothing either.
    engine.Find("UI")->SetActive(true);
    engine.Find("UI/Play")->SetActive(false);
    // Label goes inactive along with its parent Play. The level's count is a running total: two
    // events from the first tap and two from this one make 4.
    TapAt({240, 300});
    EXPECT_EQ(level.events, 4);
}

}  // namespace
}  // namespace wk
