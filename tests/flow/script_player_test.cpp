// Scripts in a run of the game: button presses by scene and path on the run's clock, level taps
// on the clock of the level scene loaded now, and what a bad entry says.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "level/runner/level_run.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"

namespace {

using nlohmann::json;

// Counts presses (bound to a button) and taps, with the times they came at.
class Counter : public wk::Component {
  public:
    // A button's onClick finds this op by its name, so it must match the one in ButtonNamed.
    static void Describe(wk::TypeBuilder<Counter>& t) { t.Tappable().Op("Count", &Counter::Count); }
    // Real time, so presses get distinct times even while the time scale is 0.
    void Count() { at.push_back(engine().time().realtime); }
    void OnTap() override { Count(); }
    std::vector<double> at;
};

// The buttons share one counter, so a press that wrongly reached Hidden or Off would show as an
// extra entry in it.
json ButtonNamed(const std::string& name, bool active = true, bool interactable = true) {
    return {{"name", name},
            {"active", active},
            {"components",
             {{{"type", "Button"},
               {"interactable", interactable},
               {"onClick", {{{"target", "Pressed"}, {"op", "Count"}}}}}}}};
}

json MainScene() {
    return {{"objects",
             {{{"name", "Pressed"}, {"components", {{{"type", "Counter"}}}}},
              {{"name", "Canvas"},
               {"children",
                {ButtonNamed("Shown"),
                 ButtonNamed("Hidden", false),
                 ButtonNamed("Off", true, false),
                 {{"name", "Label"}}}}}}}};
}

json LevelScene() {
    return {{"objects", {{{"name", "Ice"}, {"components", {{{"type", "Counter"}}}}}}}};
}

class ScriptPlayerTest : public ::testing::Test {
  protected:
    ScriptPlayerTest() { engine.LoadSceneFromJson("Main", MainScene(), "Main.json"); }

    // The note callback holds the fixture's address, so the player must not outlive the test.
    ScriptPlayer Player(const std::string& text) {
        std::string error;
        auto script = TapScript::Parse(text, error);
        EXPECT_TRUE(script) << error;
        ScriptPlayer p(*script);
        p.onNote = [this](const std::string& n) { notes.push_back(n); };
        return p;
    }
    // Frames until `seconds` of real time; false at the first frame the player refuses.
    bool Play(ScriptPlayer& p, double seconds, std::function<void()> at = nullptr,
              double atTime = -1) {
        // The end is a point on the engine's clock, not a length, so later calls add to the
        // current time. The 1e-9 absorbs rounding in the summed frame times.
        while (engine.time().realtime < seconds - 1e-9) {
            // Runs once, ahead of BeforeFrame, so a scene loaded here is there for the player in
            // the same frame. With the default atTime of -1 that is the first frame.
            if (at && engine.time().realtime >= atTime - 1e-9) {
                at();
                at = nullptr;
            }
            if (!p.BeforeFrame(engine)) return false;
            engine.Frame();
        }
        return true;
    }
    Counter& Pressed() { return *engine.Find("Pressed")->GetComponent<Counter>(); }

    // Declared before the engine, so it is built first and still in place while the engine is
    // destroyed.
    wk::Log::Quiet quiet;
    wk::Engine engine;
    std::vector<std::string> notes;
};

TEST_F(ScriptPlayerTest, PressesShownButtonsAtRunTimeAndSkipsHiddenOrDisabledOnesWithANote) {
    engine.time().timeScale = 0;  // presses go on while game time is stopped (pause, win)
    // Entries are numbered from 1 by their place in the script, not by time: the one at 0.2 s is
    // press 2.
    ScriptPlayer p = Player(
        "0.5:ui:Main/Canvas/Shown;0.2:ui:Main/Canvas/Hidden;"
        "0.3:ui:Main/Canvas/Off;1:ui:Main/Canvas/Shown");
    ASSERT_TRUE(Play(p, 2)) << p.error();
    ASSERT_EQ(Pressed().at.size(), 2u);
    EXPECT_NEAR(Pressed().at[0], 0.5, 1.0 / 60);
    EXPECT_NEAR(Pressed().at[1], 1.0, 1.0 / 60);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0], "ui press 2 (0.2:ui:Main/Canvas/Hidden) not pressed: it is hidden");
    EXPECT_EQ(notes[1], "ui press 3 (0.3:ui:Main/Canvas/Off) not pressed: it is disabled");
    // Skipped entries are used up too, not kept until the button can be pressed.
    EXPECT_EQ(p.Left(), 0u);
}

TEST_F(ScriptPlayerTest, LevelTapsCountFromTheStartOfTheLevelSceneLoadedNow) {
    // Nothing to tap before a level is loaded; then on game time since it came. The level loaded
    // again (a restart) starts the count again: the second tap comes 2 s after the reload.
    ScriptPlayer p = Player("2:Ice;0.5:Ice");
    auto load = [this] { engine.LoadSceneFromJson("Level_7_1", LevelScene(), "L.json"); };
    // The level comes at 1 s, so the 0.5 tap falls at 1.5 s; the other, due at 3 s, is still
    // waiting when play stops at 2 s.
    ASSERT_TRUE(Play(p, 2, load, 1.0)) << p.error();
    Counter* ice = engine.Find("Ice")->GetComponent<Counter>();
    ASSERT_EQ(ice->at.size(), 1u);
    EXPECT_NEAR(ice->at[0], 1.5, 1.0 / 60);

    engine.UnloadScene(*engine.FindScene("Level_7_1"));
    double loadedAt = 0;
    auto reload = [&] {
        load();
        loadedAt = engine.time().realtime;
    };
    // The same player goes on with its remaining tap: a reload at about 2.5 s plus 2 gives about
    // 4.5 s, where counting from the first load would give 3 s.
    ASSERT_TRUE(Play(p, 5, reload, 2.5)) << p.error();
    // The reload made a new object with an empty counter, so one entry also shows that the 0.5 tap
    // is not repeated.
    ice = engine.Find("Ice")->GetComponent<Counter>();
    ASSERT_EQ(ice->at.size(), 1u);
    EXPECT_NEAR(ice->at[0], loadedAt + 2, 1.0 / 60);
}

TEST_F(ScriptPlayerTest, OnlyASceneNamedLikeALevelTakesTheLevelTaps) {
    const struct {
        const char* scene;
        bool level;
    } cases[] = {
        {"Level_1_2", true},   {"Level_12_30", true},  {"Level_1_", false},  {"Level__2", false},
        {"Level_1_2b", false}, {"Level_12", false},    {"level_1_2", false}, {"XLevel_1_2", false},
        {"Level_a_2", false},  {"Level_1_2_3", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        ScriptPlayer p = Player("0:Ice");
        engine.LoadSceneFromJson(c.scene, LevelScene(), "L.json");
        ASSERT_TRUE(Play(p, engine.time().realtime + 0.2)) << p.error();
        // In a scene that is not a level the tap waits without an error, which is why Play
        // succeeds in both kinds of case.
        EXPECT_EQ(engine.Find("Ice")->GetComponent<Counter>()->at.size(), c.level ? 1u : 0u);
        // Unloaded so that the next case's search for Ice cannot find this one.
        engine.UnloadScene(*engine.FindScene(c.scene));
        engine.Frame();
    }
}

TEST_F(ScriptPlayerTest, AnEntryNamingWhatIsNotThereEndsTheRunNamingTheEntry) {
    // In the second case the tap on Ice has no level to go to, yet it counts in the numbering, so
    // the press is entry 2.
    const struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"0.1:ui:Menus/Canvas/Shown", "ui press 1 (0.1:ui:Menus/Canvas/Shown): no scene \"Menus\""},
        {"0:Ice;0.1:ui:Main/Canvas/Nope",
         "ui press 2 (0.1:ui:Main/Canvas/Nope): the scene Main has no object \"Canvas/Nope\""},
        {"0.1:ui:Main/Canvas/Label",
         "ui press 1 (0.1:ui:Main/Canvas/Label): \"Canvas/Label\" is "
         "not a button"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        ScriptPlayer p = Player(c.script);
        EXPECT_FALSE(Play(p, engine.time().realtime + 0.5));
        // Searching back from position 0 matches only at the start, so the message may go on after
        // the expected text.
        EXPECT_EQ(p.error().rfind(c.error, 0), 0u) << p.error();
    }
    // Without a level the tap would wait instead of being refused.
    engine.LoadSceneFromJson("Level_7_1", LevelScene(), "L.json");
    ScriptPlayer p = Player("0.1:Fan");
    EXPECT_FALSE(Play(p, engine.time().realtime + 0.5));
    EXPECT_EQ(p.error(), "tap 1 (0.1:Fan): the level Level_7_1 has no object \"Fan\"");
}

}  // namespace

WK_COMPONENT(Counter)
