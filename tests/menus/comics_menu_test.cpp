// The intro comic: it uncovers the shutter when shown, and its button starts level 1 of the
// current stage behind the shutter.
#include "menus/comics_menu.h"

#include <fstream>

#include "flow/background.h"
#include "flow/game_manager.h"
#include "menus/main_scene_fixture.h"

namespace {

using screentest::GameRun;
using screentest::MainSceneTest;

// Writes a minimal Level_2_1 scene to the scratch folder, so that level 1 of stage 2 can be loaded
// without the real one. The test covers the screen with the shutter, lets the comic open it, and
// then follows the button press until the level is running.
TEST_F(MainSceneTest, TheComicStartsLevelOneOfTheCurrentStageBehindTheShutter) {
    std::ofstream(dir / "Level_2_1.json") << R"({"objects": [{"name": "Camera", "components": [
        {"type": "Camera", "size": 5, "level": true}, {"type": "Universe"}]}]})";
    GameRun run(PrefsFile());
    run.engine.AddSceneDir(dir.Path());
    GameManager& game = *GameManager::instance;
    game.currentStage = 2;
    Shutter& shutter = *run.Menus().shutter;
    shutter.Show(nullptr, 0);
    run.engine.RunFor(0.6);
    ASSERT_TRUE(shutter.covered());

    run.Menus().comicsMenu->Show();
    run.engine.RunFor(0.6);
    EXPECT_FALSE(shutter.covered());

    ASSERT_TRUE(run.Press("ComicsMenu/BT_Next"));
    // The shutter is still closing 0.3 seconds after the press, so nothing may have changed yet;
    // by 0.7 seconds it has covered the screen and the swap is done.
    run.engine.RunFor(0.3);
    EXPECT_TRUE(run.Shown("ComicsMenu"));  // swapped only once covered
    EXPECT_FALSE(game.inLevel);
    run.engine.RunFor(0.4);
    EXPECT_FALSE(run.Shown("ComicsMenu"));
    EXPECT_TRUE(run.Menus().gameMenu->onScene);
    EXPECT_TRUE(game.inLevel);
    EXPECT_EQ(game.currentLevel, 1);
    EXPECT_TRUE(run.engine.FindScene("Level_2_1"));
    EXPECT_TRUE(run.engine.Find("Backdrops/Stage1")->activeSelf());
    EXPECT_FALSE(run.engine.Find("Backdrops/Comic")->activeSelf());
}

}  // namespace
