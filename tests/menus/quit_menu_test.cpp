// The quit prompt from the main menu: cancel goes back, quit ends the run.
#include "menus/quit_menu.h"

#include "menus/main_scene_fixture.h"

namespace {

using screentest::GameRun;
using screentest::MainSceneTest;

TEST_F(MainSceneTest, TheQuitPromptCancelsOrReallyQuits) {
    GameRun run(PrefsFile());
    ASSERT_TRUE(run.Press("MainMenu/BT_Quit"));
    ASSERT_TRUE(run.Press("QuitMenu/BT_Cancel"));
    EXPECT_FALSE(run.Shown("QuitMenu"));
    run.engine.RunFor(0.5);
    EXPECT_FALSE(run.engine.quitRequested());

    ASSERT_TRUE(run.Press("MainMenu/BT_Quit"));
    ASSERT_TRUE(run.Press("QuitMenu/BT_Quit"));
    EXPECT_TRUE(run.engine.quitRequested());
}

}  // namespace
