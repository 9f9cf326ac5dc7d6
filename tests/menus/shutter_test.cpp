// The shutter's fades: real time, completion once, the logo look, fade-outs that wait or find
// nothing to do, and a fade-out that ends after a newer fade-in.
#include "menus/shutter.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/ui/text.h"
#include "platform/ui/tween.h"

namespace {

using nlohmann::json;

// Holds one engine per test, since gtest builds a new fixture for each. Tests that loop call Load
// again on that same engine, so each pass must use the Shutter reference from its own load.
class ShutterTest : public ::testing::Test {
  protected:
    Shutter& Load(const json& settings = json::object()) {
        json shutter = {
            {"type", "Shutter"}, {"logo", "./Logo"}, {"textField", "./Title"}, {"bg", "."}};
        // Merged last, so a key given by the test is added to the defaults or replaces the one of
        // the same name.
        shutter.update(settings);
        json doc = {
            {"objects",
             {{{"name", "Shutter"},
               {"components",
                {{{"type", "Canvas"}}, {{"type", "FadeGroup"}}, {{"type", "Image"}}, shutter}},
               {"children",
                {{{"name", "Logo"}, {"components", {{{"type", "Text"}, {"text", "logo"}}}}},
                 {{"name", "Title"}, {"components", {{{"type", "Text"}}}}}}}}}}};
        engine.LoadSceneFromJson("Main", doc, "Main.json", wk::LoadMode::Single);
        return *engine.Find("Shutter")->GetComponent<Shutter>();
    }
    void Run(double seconds) { engine.RunFor(seconds); }

    wk::Engine engine;
};

TEST_F(ShutterTest, ShowCompletesOnceAfterTheWholeFadeAlsoWhileGameTimeIsStopped) {
    Shutter& shutter = Load({{"startStateIsHidden", true}});
    EXPECT_FLOAT_EQ(shutter.opacity(), 0);
    // With game time at zero, a fade that counted scaled time would never progress, and the
    // completion check below would fail.
    engine.time().timeScale = 0;
    int completed = 0;
    shutter.Show([&] { ++completed; }, 0);
    // The panel counts as covered as soon as Show returns, before a frame has run, although its
    // opacity started at 0.
    EXPECT_TRUE(shutter.covered());
    Run(0.45);
    EXPECT_EQ(completed, 0);
    EXPECT_GT(shutter.opacity(), 0.9f);  // eased out: most of the way early
    // Brackets the end of the fade: no completion by 0.45 s, exactly one by 0.55 s. The further
    // second then shows that it is not repeated.
    Run(0.1);
    EXPECT_EQ(completed, 1);
    EXPECT_FLOAT_EQ(shutter.opacity(), 1);
    Run(1);
    EXPECT_EQ(completed, 1);
}

TEST_F(ShutterTest, TheLogoShowsLoadingOnWhiteOrIsHiddenOnBlack) {
    for (bool logo : {true, false}) {
        SCOPED_TRACE(logo ? "logo" : "no logo");
        Shutter& shutter = Load({{"isShowLogo", logo}});
        shutter.Show(nullptr, 0);
        EXPECT_EQ(engine.Find("Shutter/Logo")->activeSelf(), logo);
        EXPECT_EQ(engine.Find("Shutter/Title")->activeSelf(), logo);
        // The scene's own text is "logo", so finding it unchanged shows that the black look leaves
        // the label alone.
        EXPECT_EQ(engine.Find("Shutter/Logo")->GetComponent<wk::Text>()->text,
                  logo ? "Loading" : "logo");
        wk::Color expected = logo ? wk::Color{1, 1, 1, 1} : wk::Color{0, 0, 0, 1};
        EXPECT_EQ(shutter.bg->color.r, expected.r);
        EXPECT_EQ(shutter.bg->color.a, 1);
    }
}

TEST_F(ShutterTest, HideCallsItsCallbackFirstThenFadesOutAfterItsDelay) {
    for (float delay : {0.f, 0.2f}) {
        SCOPED_TRACE("delay " + std::to_string(delay));
        Shutter& shutter = Load();  // covered from the start
        // No real opacity is -1, so the check after Hide also fails if the callback was not
        // called. No time has run by then, so the call must come from within Hide itself, even
        // with a delay.
        float opacityAtCall = -1;
        shutter.Hide(
            delay, [&] { opacityAtCall = shutter.opacity(); }, 0);
        EXPECT_FLOAT_EQ(opacityAtCall, 1);
        Run(delay);
        EXPECT_FLOAT_EQ(shutter.opacity(), 1);  // the fade has not begun
        // For a delay of 0.2 the panel is opaque at 0.2 s, still covered at 0.65 s and clear at
        // 0.75 s.
        Run(0.45);
        EXPECT_TRUE(shutter.covered());
        Run(0.1);
        EXPECT_FALSE(shutter.covered());
        EXPECT_FLOAT_EQ(shutter.opacity(), 0);
    }
}

TEST_F(ShutterTest, HideOnAnUncoveredPanelOnlyCallsItsCallback) {
    for (float delay : {0.f, 0.2f}) {
        SCOPED_TRACE("delay " + std::to_string(delay));
        Shutter& shutter = Load({{"startStateIsHidden", true}});
        shutter.Hide(0, nullptr, 0);
        Run(0.6);
        ASSERT_FALSE(shutter.covered());
        int called = 0;
        shutter.Hide(
            delay, [&] { ++called; }, 0);
        EXPECT_EQ(called, 1);
        // Counted straight after the call, this catches a delayed fade that was queued anyway; the
        // count after 0.8 s catches one started once the 0.2 s delay had passed.
        EXPECT_EQ(engine.Service<wk::Tweens>().count(), 0u);
        Run(0.8);
        EXPECT_FALSE(shutter.covered());
        EXPECT_EQ(engine.Service<wk::Tweens>().count(), 0u);
    }
}

TEST_F(ShutterTest, AFadeOutEndingAfterANewerShowLeavesThePanelUp) {
    Shutter& shutter = Load();
    shutter.Hide(0.03f, nullptr, 0);  // as after a level unload, while the level's own fade runs
    shutter.Hide(0, nullptr, 0);
    // With fades of about half a second, the undelayed one ends near 0.50 s and the delayed one
    // near 0.53 s, so 0.52 s falls between them. The late fade therefore ends about 0.01 s into
    // the new Show.
    Run(0.52);
    ASSERT_FALSE(shutter.covered());  // the first fade is done, the late one still runs
    bool coveredAtCompletion = false;
    shutter.Show([&] { coveredAtCompletion = shutter.covered(); }, 0);
    Run(0.6);
    EXPECT_TRUE(coveredAtCompletion);
    EXPECT_TRUE(shutter.covered());
    EXPECT_FLOAT_EQ(shutter.opacity(), 1);
}

}  // namespace
