// The main menu: the consent screen over it until accepted, the notice of a repaired store once
// per repair, and its buttons.
#include "menus/main_menu.h"

#include <fstream>

#include "menus/gdpr_menu.h"
#include "menus/main_scene_fixture.h"

namespace {

using screentest::GameRun;
using screentest::MainSceneTest;

TEST_F(MainSceneTest, TheConsentScreenCoversTheMainMenuUntilAcceptedAndHoldsBackThePromoTillThen) {
    {
        GameRun run(PrefsFile());
        EXPECT_TRUE(run.Shown("MainMenu"));
        EXPECT_TRUE(run.Shown("GDPRMenu"));
        // Until consent, every showing of the main menu brings the screen back and resets the
        // promotion's launch counter.
        run.Prefs().SetInt(GDPRMenu::kBootupPromoKey, 3);
        run.Menus().mainMenu->Show();
        EXPECT_TRUE(run.Shown("GDPRMenu"));
        EXPECT_EQ(run.Prefs().GetInt(GDPRMenu::kBootupPromoKey), 0);

        ASSERT_TRUE(run.Press("GDPRMenu/BT_Ok"));
        EXPECT_EQ(run.Prefs().GetInt(GDPRMenu::kConsentKey), 1);
        run.engine.RunFor(0.5);  // the closing animation
        EXPECT_FALSE(run.Shown("GDPRMenu"));
        EXPECT_FALSE(run.Menus().gdprMenu->onScene);

        run.Prefs().SetInt(GDPRMenu::kBootupPromoKey, 3);
        run.Menus().mainMenu->Show();
        EXPECT_FALSE(run.Shown("GDPRMenu"));
        EXPECT_EQ(run.Prefs().GetInt(GDPRMenu::kBootupPromoKey), 3);
    }
    GameRun next(PrefsFile());
    EXPECT_TRUE(next.Shown("MainMenu"));
    EXPECT_FALSE(next.Shown("GDPRMenu"));
    EXPECT_EQ(next.Prefs().GetInt(GDPRMenu::kBootupPromoKey), 3);
}

TEST_F(MainSceneTest, ARepairedStoreIsToldOnceOnTheMainMenuAndOkClosesTheNotice) {
    // Not a database at all: the store moves it aside and starts again, a repair.
    std::ofstream(PrefsFile(), std::ios::binary) << std::string(8192, 'x');
    {
        GameRun run(PrefsFile());
        ASSERT_EQ(run.Prefs().Recovery().kind, wk::Prefs::Repair::Kind::Repaired);
        EXPECT_TRUE(run.Shown("MainMenu/RepairedNotice"));
        ASSERT_TRUE(run.Press("MainMenu/RepairedNotice/BT_OK"));
        EXPECT_FALSE(run.Shown("MainMenu/RepairedNotice"));
        run.Menus().mainMenu->Hide();
        run.Menus().mainMenu->Show();
        EXPECT_FALSE(run.Shown("MainMenu/RepairedNotice"));
    }
    GameRun sound(PrefsFile());
    EXPECT_EQ(sound.Prefs().Recovery().kind, wk::Prefs::Repair::Kind::None);
    EXPECT_TRUE(sound.Shown("MainMenu"));
    EXPECT_FALSE(sound.Shown("MainMenu/RepairedNotice"));
}

TEST_F(MainSceneTest, MainMenuButtonsOpenTheirScreensAndPlayGoesToTheStagesBehindTheShutter) {
    GameRun run(PrefsFile());
    ASSERT_TRUE(run.Press("GDPRMenu/BT_Ok"));
    run.engine.RunFor(0.5);
    const struct {
        const char* button;
        const char* screen;
    } dialogs[] = {
        {"BT_Settings", "SettingsMenu"}, {"BT_RateIt", "RateMenu"}, {"BT_Quit", "QuitMenu"}};
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.button);
        ASSERT_TRUE(run.Press(std::string("MainMenu/") + d.button));
        EXPECT_TRUE(run.Shown(d.screen));
        EXPECT_TRUE(run.Shown("MainMenu"));
        run.Find(d.screen)->GetComponent<Menu>()->Hide();
    }
    // The services' buttons are live (their own tests follow each to its page or screen).
    for (const char* service : {"BT_MoreGames", "BT_Facebook", "BT_Score", "BT_Awards"}) {
        SCOPED_TRACE(service);
        ASSERT_TRUE(run.Find(std::string("MainMenu/") + service));
        EXPECT_TRUE(run.Find(std::string("MainMenu/") + service)->activeInHierarchy());
    }

    ASSERT_TRUE(run.Press("MainMenu/BT_Play"));
    run.engine.RunFor(0.3);  // still fading in: nothing swapped yet
    EXPECT_TRUE(run.Shown("MainMenu"));
    EXPECT_FALSE(run.Menus().stageMenu->onScene);
    run.engine.RunFor(0.3);
    EXPECT_FALSE(run.Shown("MainMenu"));
    EXPECT_TRUE(run.Menus().stageMenu->onScene);
}

}  // namespace
