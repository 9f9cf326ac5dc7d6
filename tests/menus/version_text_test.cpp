// The version label: the build's version through the game manager, or its own scene text without
// a manager.
#include "menus/version_text.h"

#include <gtest/gtest.h>

#include "flow/game_manager.h"
#include "menus/main_scene_fixture.h"
#include "platform/core/build_version.h"
#include "platform/ui/text.h"

namespace {

using screentest::GameRun;
using screentest::MainSceneTest;

TEST_F(MainSceneTest, TheVersionLabelShowsTheGameManagersVersionOrKeepsItsSceneText) {
    {
        GameRun run(PrefsFile());
        EXPECT_STRNE(wk::BuildVersion(), "");
        EXPECT_EQ(run.Find("MainMenu/Version")->GetComponent<wk::Text>()->text, wk::BuildVersion());
    }
    {
        // A scene from before the build carried the version still loads; the build's wins.
        wk::Engine engine;
        engine.LoadSceneFromJson(
            "Old",
            {{"objects",
              {{{"name", "GameManager"},
                {"components", {{{"type", "GameManager"}, {"version", "0.0.9"}}}}},
               {{"name", "Label"},
                {"components", {{{"type", "Text"}, {"text", "-"}}, {{"type", "VersionText"}}}}}}}},
            "Old.json", wk::LoadMode::Single);
        engine.Frame();
        EXPECT_EQ(engine.Find("Label")->GetComponent<wk::Text>()->text, wk::BuildVersion());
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
