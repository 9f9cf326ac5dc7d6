// The settings screen: the language arrows, the way to the credits, closing through its
// animation, and the achievements behind the sign-in.
#include "menus/settings_menu.h"

#include "localisation/localisation_manager.h"
#include "menus/main_scene_fixture.h"
#include "platform/ui/text.h"

namespace {

using screentest::GameRun;
using screentest::MainSceneTest;

// The presses and checks share one running game, so their order matters: the language steps must
// come before the credits press, which takes the settings screen away.
TEST_F(MainSceneTest, SettingsStepThroughTheLanguagesAndLeadToTheCredits) {
    GameRun run(PrefsFile());
    run.Menus().settingsMenu->Show();
    run.engine.Frame();
    const wk::Text& code = *run.Find("SettingsMenu/Language")->GetComponent<wk::Text>();
    // The language and firstCode are copies, while code refers to the live label, so later reads
    // of code.text show what the screen has become.
    const auto first = LocalisationManager::CurLang();
    const std::string firstCode = code.text;

    ASSERT_TRUE(run.Press("SettingsMenu/BT_LanguageNext"));
    run.engine.Frame();
    EXPECT_NE(LocalisationManager::CurLang(), first);
    EXPECT_NE(code.text, firstCode);
    // One step back must undo one step forward, so the test names no language and holds whichever
    // one the game starts in.
    ASSERT_TRUE(run.Press("SettingsMenu/BT_LanguagePrev"));
    run.engine.Frame();
    EXPECT_EQ(LocalisationManager::CurLang(), first);
    EXPECT_EQ(code.text, firstCode);

    EXPECT_FALSE(run.Press("SettingsMenu/BT_Awards"));  // behind the sign-in until signed in

    ASSERT_TRUE(run.Press("SettingsMenu/BT_Credits"));
    EXPECT_FALSE(run.Shown("SettingsMenu"));
    EXPECT_TRUE(run.Shown("CreditsMenu"));
}

TEST_F(MainSceneTest, SettingsCloseAtTheEndOfTheirAnimation) {
    GameRun run(PrefsFile());
    run.Menus().settingsMenu->Show();
    run.engine.Frame();
    ASSERT_TRUE(run.Press("SettingsMenu/BT_Close"));
    EXPECT_TRUE(run.Menus().settingsMenu->onScene);
    // Right after the press the menu is still on scene; half a second covers the closing
    // animation.
    run.engine.RunFor(0.5);
    EXPECT_FALSE(run.Menus().settingsMenu->onScene);
    EXPECT_FALSE(run.Shown("SettingsMenu"));
}

}  // namespace
