// The awards screens in the shipped main scene: the pop-up and its queue, the new-award marker,
// the rows' locked and unlocked looks, and the sign-in button pair of the settings screen.
#include <gtest/gtest.h>

#include "localisation/localisation_manager.h"
#include "menus/award_gui.h"
#include "menus/awards_menu.h"
#include "menus/main_menu.h"
#include "menus/main_scene_fixture.h"
#include "platform/sdk/games_platform.h"
#include "services/social_manager.h"

namespace {

using screentest::GameRun;
using screentest::MainSceneTest;

// Plays the main scene through button presses and achievement reports, then reads the outcome from
// the menus and the preferences. Each GameRun is one run of the game on a preferences file, so a
// second one on the same file acts as a restart. Reports go to the SocialManager, and the pop-up
// and the marker are checked after the frame that follows. The small helpers reach into the live
// objects of the run, so a GameRun has to exist before they are called.
AwardGUI& Popup(GameRun& run) {
    return *run.Menus().awardGUI;
}
std::string PopupName(GameRun& run) {
    return Popup(run).awardDescription->text;
}
// Goes through the achievement's own record to its text in the current language, so the result
// changes with SetLanguage. The name must be one the manager knows, as the returned pointer is
// used directly.
std::string NameOf(const char* achievement) {
    return LocalisationManager::GetValue(
        SocialManager::instance->getAchievementByName(achievement)->localised_Name);
}

TEST_F(MainSceneTest, UnlocksInOneFrameAreAnnouncedOneAfterAnotherInRealTime) {
    GameRun run(PrefsFile());
    // Scaled time stands still at 0, so the pop-up can only move on if it counts real time.
    run.engine.time().timeScale = 0;  // as on the win screen
    SocialManager::instance->ReportAchievemnt("Follower");
    SocialManager::instance->ReportAchievemnt("Pupil");
    run.engine.Frame();
    ASSERT_TRUE(Popup(run).Showing());
    EXPECT_EQ(PopupName(run), NameOf("Follower"));
    EXPECT_EQ(Popup(run).awardName->text, LocalisationManager::GetValue("got_award"));

    // Both times stay at -1 until their event is seen. The second is only taken once the pop-up
    // has been found hidden, so the first award still being on screen cannot pass for the next
    // one.
    double hidden = -1, second = -1;
    run.engine.RunFor(8, [&] {
        double now = run.engine.time().realtime;
        if (hidden < 0 && !Popup(run).Showing()) hidden = now;
        if (hidden >= 0 && Popup(run).Showing()) second = now;
        return second >= 0;
    });
    ASSERT_GE(hidden, 0);
    ASSERT_GE(second, 0);
    EXPECT_GT(second, hidden);
    EXPECT_LE(second - hidden, 1.05);
    EXPECT_EQ(PopupName(run), NameOf("Pupil"));
}

TEST_F(MainSceneTest, TheMarkerStaysUntilTheAwardsScreenOpensWhichShowsEachRowsState) {
    {
        // The enclosing block ends this run before the next one opens the same preferences file.
        GameRun run(PrefsFile());
        wk::GameObject* marker = run.Find("MainMenu/BT_Awards/New");
        ASSERT_TRUE(marker);
        EXPECT_FALSE(marker->activeSelf());
        SocialManager::instance->ReportAchievemnt("Follower");
        run.engine.Frame();
        EXPECT_TRUE(marker->activeSelf());
    }
    GameRun run(PrefsFile());  // the marker and the unlock outlast the run
    wk::GameObject* marker = run.Find("MainMenu/BT_Awards/New");
    run.engine.Frame();
    EXPECT_TRUE(marker->activeSelf());
    EXPECT_FALSE(Popup(run).Showing());  // restored silently

    // The first run never pressed BT_Ok, so the GDPR screen still has to be closed here before the
    // main menu is used.
    ASSERT_TRUE(run.Press("GDPRMenu/BT_Ok"));
    ASSERT_TRUE(run.Press("MainMenu/BT_Awards"));
    run.engine.Frame();
    EXPECT_FALSE(marker->activeSelf());
    // The stored flag must be cleared along with the marker, or the marker would return at the
    // next start.
    EXPECT_EQ(run.Prefs().GetInt("newItem"), 0);

    // Follower is the 14th entry of the table, Pupil the first.
    wk::GameObject* open = run.engine.Find("Social/Canvas/AwardsMenu/Rows/Award14");
    wk::GameObject* locked = run.engine.Find("Social/Canvas/AwardsMenu/Rows/Award1");
    ASSERT_TRUE(open && locked && open->activeInHierarchy());
    auto* openRow = open->GetComponent<AwardInMenu>();
    auto* lockedRow = locked->GetComponent<AwardInMenu>();
    // The row's number is its one-based place in the achievement table and matches the number in
    // the object's name.
    EXPECT_EQ(openRow->numberOfLevel, 14);
    EXPECT_FALSE(openRow->awardIcon_Lock->activeSelf());
    EXPECT_EQ(openRow->icon_colour->color, openRow->active);
    EXPECT_TRUE(lockedRow->awardIcon_Lock->activeSelf());
    EXPECT_EQ(lockedRow->icon_colour->color, lockedRow->inactive);
    EXPECT_EQ(openRow->name->text, NameOf("Follower"));
    EXPECT_EQ(openRow->awardIcon->sprite, "award_follower");

    // A new unlock marks the button again.
    SocialManager::instance->ReportAchievemnt("Pupil");
    // The awards screen has not been closed since it was opened, so an unlock sets the marker even
    // then.
    run.engine.Frame();
    EXPECT_TRUE(marker->activeSelf());
}

TEST_F(MainSceneTest, TheSettingsOfferASignInUntilThePlayerIsSignedIn) {
    for (auto outcome : {wk::SignInOutcome::Fails, wk::SignInOutcome::Succeeds}) {
        SCOPED_TRACE(static_cast<int>(outcome));
        // Each outcome gets its own preferences file, so what the failing run stores cannot affect
        // the successful one.
        GameRun run(dir / ("prefs" + std::to_string(static_cast<int>(outcome)) + ".db"));
        wk::GamesSettings s = wk::GamesPlatform::Of(run.engine).settings();
        s.signIn = outcome;
        // The settings were copied into s, so the chosen outcome only counts once it is handed
        // back, and that has to happen before the sign-in starts.
        wk::GamesPlatform::Of(run.engine).SetSettings(s);
        ASSERT_TRUE(run.Press("GDPRMenu/BT_Ok"));
        ASSERT_TRUE(run.Press("MainMenu/BT_Settings"));
        run.engine.Frame();
        EXPECT_TRUE(run.Shown("SettingsMenu/BT_SignIn"));
        EXPECT_FALSE(run.Shown("SettingsMenu/BT_Awards"));

        ASSERT_TRUE(run.Press("SettingsMenu/BT_SignIn"));
        // The extra 0.3 seconds leave time for the answer to arrive and for the buttons to be
        // swapped.
        run.engine.RunFor(s.signInDelay + 0.3);
        bool in = outcome == wk::SignInOutcome::Succeeds;
        EXPECT_EQ(run.Shown("SettingsMenu/BT_SignIn"), !in);
        EXPECT_EQ(run.Shown("SettingsMenu/BT_Awards"), in);
        EXPECT_EQ(run.Prefs().GetInt("GameCenter"), in ? 1 : 0);
        if (in) {
            ASSERT_TRUE(run.Press("SettingsMenu/BT_Awards"));
            run.engine.Frame();
            EXPECT_TRUE(wk::GamesPlatform::Of(run.engine).panel());
        }
    }
}

}  // namespace

namespace {

TEST_F(MainSceneTest, FollowerCountsOneAndAHalfSecondsAfterTheFacebookButton) {
    GameRun run(PrefsFile());
    ASSERT_TRUE(run.Press("GDPRMenu/BT_Ok"));
    // The button itself is laid out hidden until the links service opens the page.
    run.Find("MainMenu")->GetComponent<MainMenu>()->BT_Facebook();
    run.engine.RunFor(1.4);
    // At 1.4 seconds the count must still be 0; the next 0.2 bring the total to 1.6, just past the
    // delay, so both an early and a late count would fail.
    EXPECT_EQ(run.Prefs().GetInt("Follower"), 0);
    run.engine.RunFor(0.2);
    EXPECT_EQ(run.Prefs().GetInt("Follower"), 1);
}

TEST_F(MainSceneTest, VietnameseAwardTextsUseTheBuiltInFont) {
    GameRun run(PrefsFile());
    LocalisationManager::SetLanguage("VI");
    SocialManager::instance->ReportAchievemnt("Follower");
    run.engine.Frame();
    EXPECT_EQ(Popup(run).awardName->font, "Arial.ttf");
    EXPECT_EQ(Popup(run).awardDescription->font, "Arial.ttf");
    MenuManager::Show(run.Menus().awardsMenu);
    auto* row =
        run.engine.Find("Social/Canvas/AwardsMenu/Rows/Award14")->GetComponent<AwardInMenu>();
    // No frame runs between Show and these checks, so the rows must set their font and text as the
    // screen is shown.
    EXPECT_EQ(row->name->font, "Arial.ttf");
    EXPECT_EQ(row->description->font, "Arial.ttf");
    EXPECT_EQ(row->name->text, LocalisationManager::GetValue("award_Follower_name"));

    // Hiding and showing the screen again gives the rows a new showing in English, in which they
    // have to return to the default font.
    MenuManager::Hide(run.Menus().awardsMenu);
    LocalisationManager::SetLanguage("EN");
    MenuManager::Show(run.Menus().awardsMenu);
    EXPECT_EQ(row->name->font, LocalisationManager::instance->defaultFont);
}

}  // namespace
