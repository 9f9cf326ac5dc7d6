// The credits' hidden entry to the debug screen: exactly the configured number of taps while the
// screen is shown, counted afresh at every showing.
#include "menus/credits_menu.h"

#include "menus/main_scene_fixture.h"

namespace {

using screentest::GameRun;
using screentest::MainSceneTest;

TEST_F(MainSceneTest, ClosingTheCreditsOpensTheDebugScreenAfterExactlyTheConfiguredTaps) {
    GameRun run(PrefsFile());
    CreditsMenu& credits = *run.Find("CreditsMenu")->GetComponent<CreditsMenu>();
    const int n = credits.debugTapCount;
    ASSERT_GT(n, 1);
    const struct {
        int earlierVisit;  // taps on a visit closed before (a new showing counts again)
        int taps;
        bool opens;
    } cases[] = {
        {0, n, true}, {0, n - 1, false}, {0, n + 1, false}, {n - 1, 1, false}, {1, n, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.earlierVisit << " then " << c.taps << " taps");
        run.Menus().debugMenu->Hide();
        if (c.earlierVisit > 0) {
            run.Menus().creditsMenu->Show();
            for (int i = 0; i < c.earlierVisit; ++i) ASSERT_TRUE(run.Press("CreditsMenu/BT_Trick"));
            run.Menus().creditsMenu->Hide();
        }
        run.Menus().creditsMenu->Show();
        for (int i = 0; i < c.taps; ++i) ASSERT_TRUE(run.Press("CreditsMenu/BT_Trick"));
        ASSERT_TRUE(run.Press("CreditsMenu/BT_Close"));
        run.engine.RunFor(0.5);
        EXPECT_FALSE(run.Shown("CreditsMenu"));
        EXPECT_EQ(run.Shown("DebugMenu"), c.opens);
    }
}

}  // namespace
