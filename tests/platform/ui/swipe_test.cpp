/*
 * Checks how drags are classified into directions and how a recogniser reports them. One test
 * calls the classifier directly with a table of moves; the others load a scene with a recogniser
 * and push pointer events through the engine. Reports are collected on two separate routes, a
 * listener added in code and events bound in the scene, so that each can be checked alone. A
 * counting handler shows which pointer events travel on past the recogniser.
 */
#include "platform/ui/swipe.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace wk {
namespace {

TEST(Swipe, DirectionFromStartToCurrent) {
    struct Case {
        Vec2 move;  // screen pixels, y down
        SwipeDirection want;
    };
    const Case cases[] = {
        {{-120, 0}, SwipeDirection::Left},
        {{120, 0}, SwipeDirection::Right},
        {{0, -120}, SwipeDirection::Up},  // towards the top of the screen
        {{0, 120}, SwipeDirection::Down},
        {{100, -50}, SwipeDirection::Right},  // 27° off the axis
        {{-40, 100}, SwipeDirection::Down},   // 22° off the vertical
        {{-60, 40}, SwipeDirection::Other},   // 34°
        {{100, 100}, SwipeDirection::Other},  // diagonal
        {{10, 0}, SwipeDirection::Other},     // shorter than the minimum
        {{0, 0}, SwipeDirection::Other},
    };
    for (const Case& c : cases) {
        Vec2 start{400, 300};
        // The last two arguments are the minimum distance in pixels and the widest angle off an
        // axis in degrees. (100, -50) is atan(50 / 100) = 27° off and passes, while (-60, 40) is
        // 34° off and belongs to no direction.
        EXPECT_EQ(ClassifySwipe(start, start + c.move, 16, 30), c.want)
            << "move (" << c.move.x << ", " << c.move.y << ")";
    }
}

// Receives the events bound in the scene; the arg of each binding becomes one note, so the list
// shows both their number and their order.
class SwipeLog : public Component {
  public:
    static void Describe(TypeBuilder<SwipeLog>& t) { t.Op("Note", &SwipeLog::Note); }
    void Note(std::string what) { notes.push_back(std::move(what)); }
    std::vector<std::string> notes;
};
WK_COMPONENT(SwipeLog)

struct Taps : PointerHandler {
    int events = 0;
    bool OnPointer(const PointerEvent&) override {
        ++events;
        return true;
    }
};

struct SwipeFixture : ::testing::Test {
    Engine engine;
    SwipeRecognizer* swipes = nullptr;
    SwipeLog* log = nullptr;
    std::vector<std::string> heard;
    int listener = 0;
    void SetUp() override {
        engine.LoadSceneFromJson("Gestures", nlohmann::json::parse(R"({"objects": [
            {"name": "Log", "components": [{"type": "SwipeLog"}]},
            {"name": "Gestures", "components": [{"type": "SwipeRecognizer", "minDistance": 20,
              "onSwipeStart": [{"target": "Log", "op": "Note", "arg": "start"}],
              "onSwipe": [{"target": "Log", "op": "Note", "arg": "move"}],
              "onSwipeEnd": [{"target": "Log", "op": "Note", "arg": "end"}]}]}]})"),
                                 "gestures.json");
        swipes = engine.Find("Gestures")->GetComponent<SwipeRecognizer>();
        log = engine.Find("Log")->GetComponent<SwipeLog>();
        listener = swipes->AddListener([this](SwipeRecognizer::Phase p, const Swipe& s) {
            // Indexed by the phase's numeric value, so the names must stay in the order of the
            // enum. Only the x coordinates are written, cut to whole numbers.
            const char* names[] = {"start", "move", "end"};
            heard.push_back(std::string(names[static_cast<int>(p)]) + " " +
                            std::to_string(static_cast<int>(s.start.x)) + "→" +
                            std::to_string(static_cast<int>(s.position.x)));
        });
        engine.Frame();
    }
    // Needs at least one point, since front() and back() are undefined on an empty list. The
    // release repeats the last point, and the whole drag is handled within a single frame.
    void Drag(std::vector<Vec2> points) {
        engine.input().Push({PointerEvent::Kind::Down, points.front()});
        for (std::size_t i = 1; i < points.size(); ++i)
            engine.input().Push({PointerEvent::Kind::Move, points[i]});
        engine.input().Push({PointerEvent::Kind::Up, points.back()});
        engine.Frame();
    }
};

TEST_F(SwipeFixture, ADragStartsMovesAndEnds) {
    // The first move covers 10 pixels, under the scene's minDistance of 20, and reports nothing.
    // The second crosses it and yields both a start and a move, still measured from the original
    // press at 500.
    Drag({{500, 300}, {490, 300}, {400, 305}, {300, 310}});
    EXPECT_EQ(heard, (std::vector<std::string>{"start 500→400", "move 500→400", "move 500→300",
                                               "end 500→300"}));
    EXPECT_EQ(log->notes, (std::vector<std::string>{"start", "move", "move", "end"}));
    // The last swipe stays readable after it has ended; swiping() is what tells whether one is in
    // progress.
    EXPECT_EQ(swipes->current().direction, SwipeDirection::Left);
    EXPECT_FALSE(swipes->swiping());

    // A tap, or a wobble under the minimum distance, is no swipe.
    heard.clear();
    engine.input().Tap({100, 100});
    Drag({{100, 100}, {110, 105}, {95, 98}});
    EXPECT_TRUE(heard.empty());
}

TEST_F(SwipeFixture, GesturesOnlyWatchThePointer) {
    Taps level;
    engine.input().AddHandler(&level, 100);
    Drag({{500, 300}, {700, 300}});
    EXPECT_EQ(level.events, 3) << "down, move and up all reach the next handler";
    EXPECT_EQ(swipes->current().direction, SwipeDirection::Right);

    // A drag that begins on a button is taken by the interface and still swipes.
    GameObject& ui = engine.CreateObject("UI");
    ui.AddComponent<Canvas>();
    GameObject& button = engine.CreateObject("Button", &ui);
    // Large enough to lie under both points of the drag, so press and release stay on the button.
    button.AddComponent<RectTransform>()->SetSizeDelta({2000, 2000});
    button.AddComponent<Button>();
    heard.clear();
    Drag({{500, 300}, {500, 450}});
    // Still 3 from the first drag: the interface kept this one from the level, yet the recogniser
    // heard its start, move and end.
    EXPECT_EQ(level.events, 3);
    EXPECT_EQ(heard.size(), 3u);
    EXPECT_EQ(swipes->current().direction, SwipeDirection::Down);

    // Switched off it hears nothing; nor does a listener that left.
    engine.Find("Gestures")->SetActive(false);
    heard.clear();
    Drag({{500, 300}, {300, 300}});
    EXPECT_TRUE(heard.empty());
    // Find returns the object although it is inactive; otherwise it could not be switched back on
    // this way.
    engine.Find("Gestures")->SetActive(true);
    swipes->RemoveListener(listener);
    log->notes.clear();
    Drag({{500, 300}, {300, 300}});
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(log->notes.size(), 3u) << "the bound events still fire";
    // level is a local that dies at the end of this test, before the fixture's engine, so its
    // pointer must be taken out first.
    engine.input().RemoveHandler(&level);
}

}  // namespace
}  // namespace wk
