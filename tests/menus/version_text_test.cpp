// The version label: the game manager's version, or its own scene text without a manager.
#include "menus/version_text.h"

#include <gtest/gtest.h>

#include "flow/game_manager.h"
#include "menus/main_scene_fixture.h"
#include "platform/ui/text.h"

namespace {

using screentest::GameRun;
using screentest::MainSceneTest;

TEST_F(MainSceneTest, TheVersionLabelShowsTheGameManagersVersionOrKeepsItsSceneText) {
    {
        GameRun run(PrefsFile());
        EXPECT_FALSE(GameManager::instance->version.empty());
        EXPECT_EQ(run.Find("MainMenu/Version")->GetComponent<wk::Text>()->text,
                  GameManager::instance->version);
    }
    wk::Engine engine;
    engine.LoadSceneFromJson(
        "Alone",
        {{"objects",
          {{{"name", "Label"},
            {"components", {{{"type", "Text"}, {"text", "scene"}}, {{"type", "VersionText"}}}}}}}},
        "Alone.json", wk::LoadMode::Single);
    engine.Frame();
    EXPECT_EQ(engine.Find("Label")->GetComponent<wk::Text>()->text, "scene");
}

}  // namespace
