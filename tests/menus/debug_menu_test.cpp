// The debug screen: the frame-rate display that counts the frames and outlives the screen,
// opening and clearing progress, and hiding the in-level menu.
#include "menus/debug_menu.h"

#include "flow/progress.h"
#include "menus/frame_rate_display.h"
#include "menus/gdpr_menu.h"
#include "menus/main_scene_fixture.h"
#include "platform/ui/fade_group.h"
#include "platform/ui/text.h"

namespace {

using screentest::GameRun;
using screentest::MainSceneTest;

// Drives the shipped main scene through GameRun, pressing the debug screen's buttons by path and
// checking the effect on objects outside that screen. Each test starts its own run on an empty
// store, then calls Show() on the debug menu before pressing anything in it.
TEST_F(MainSceneTest, TheFrameRateDisplayCountsTheFramesAndStaysUpAfterTheDebugScreenCloses) {
    GameRun run(PrefsFile());
    run.Menus().debugMenu->Show();
    // GameRun::Find prefixes "Canvas/", so this resolves Canvas/FPS. As a child of DebugMenu it
    // could not stay active in the hierarchy once that screen closes.
    wk::GameObject* display = run.Find("FPS");  // moved up beside the screens
    ASSERT_TRUE(display);
    EXPECT_FALSE(display->activeInHierarchy());
    ASSERT_TRUE(run.Press("DebugMenu/BT_FPS"));
    EXPECT_TRUE(display->activeInHierarchy());
    ASSERT_TRUE(run.Press("DebugMenu/BT_Close"));
    EXPECT_FALSE(run.Shown("DebugMenu"));
    EXPECT_TRUE(display->activeInHierarchy());

    const wk::Text& label = *display->Find("Text")->GetComponent<wk::Text>();
    for (int rate : {60, 30, 20}) {
        SCOPED_TRACE(rate);
        run.engine.virtualFrameDelta = 1.0 / rate;
        // At 60 the frame step is 1/60 s, so 1.5 s spans about 90 frames; at 20 it spans about 30.
        run.engine.RunFor(1.5);
        EXPECT_EQ(label.text, std::to_string(rate) + " FPS");
    }

    run.Menus().debugMenu->Show();
    ASSERT_TRUE(run.Press("DebugMenu/BT_FPS"));
    EXPECT_FALSE(display->activeInHierarchy());
}

TEST_F(MainSceneTest, TheDebugScreenOpensAndClearsProgressAndHidesTheInLevelMenu) {
    GameRun run(PrefsFile());
    run.Menus().debugMenu->Show();
    EXPECT_TRUE(run.Press("DebugMenu/BT_Ads"));  // the mediation debugger, once ads are up

    // Starts from a closed level, so the 1 read after the press can only come from the button.
    ASSERT_EQ(Progress::LoadLevel(4, 30, "open"), 0);
    ASSERT_TRUE(run.Press("DebugMenu/BT_OpenLevels"));
    EXPECT_EQ(Progress::LoadLevel(4, 30, "open"), 1);
    EXPECT_EQ(Progress::AvailableLevel(3), 30);

    // Gives the clearing a three-star win and an accepted consent to erase, as zeros would
    // otherwise prove nothing.
    Progress::SaveLevel(1, 1, true, {1, 1, 1}, 10, 0);
    run.Prefs().SetInt(GDPRMenu::kConsentKey, 1);
    ASSERT_TRUE(run.Press("DebugMenu/BT_ClearProgress"));
    EXPECT_EQ(Progress::TotalStars(0), 0);
    EXPECT_EQ(Progress::LoadLevel(4, 30, "open"), 0);
    EXPECT_EQ(Progress::LoadLevel(1, 1, "open"), 1);  // the schema written again
    EXPECT_EQ(run.Prefs().GetInt(GDPRMenu::kConsentKey), 0);

    // The menu is shown after the press, so what hides it is a fade group alpha of 0 that Show()
    // leaves alone.
    ASSERT_TRUE(run.Press("DebugMenu/BT_DisableMenu"));
    run.Menus().gameMenu->Show();
    EXPECT_EQ(wk::FadeGroup::On(run.Menus().gameMenu->gameObject()).alpha, 0.f);
}

}  // namespace
