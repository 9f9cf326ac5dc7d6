// The platform mode's sign-in: automatic at launch once a sign-in has succeeded before, and the
// service's achievement list loaded and logged once per run.
#include <gtest/gtest.h>

#include "flow/flow_fixture.h"
#include "platform/sdk/games_platform.h"
#include "services/social_manager.h"

namespace {

using flowtest::json;

json MainInMode(bool local) {
    json main = flowtest::ShippedMain();
    json& social = *flowtest::FindObject(main["objects"], "Social");
    social["overrides"]["SocialManager"] = {{"isLocal", local}, {"verbose", true}};
    return main;
}

class PlatformSignIn : public flowtest::FlowTest {};

TEST(PlatformSignInAtLaunch, OnlyThePlatformModeSignsInAtLaunchAndOnlyAfterAnEarlierSignIn) {
    wk::Log::Quiet quiet;
    testsupport::TempDir dir;
    struct Case {
        bool local;
        int gameCenter;
        bool signsIn;
    } cases[] = {{false, 1, true}, {false, 0, false}, {true, 1, false}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.local) + " " + std::to_string(c.gameCenter));
        const auto file = dir / ("prefs" + std::to_string(n++) + ".db");
        { wk::Prefs(file).SetInt("GameCenter", c.gameCenter); }
        wk::Log::Capture log;
        wk::Engine run;  // a launch of its own, with its own games service
        run.prefs().Open(file);
        run.LoadSceneFromJson("Main", MainInMode(c.local), "Main.json", wk::LoadMode::Single);
        run.RunFor(3);
        EXPECT_EQ(wk::GamesPlatform::Of(run).SignedIn(), c.signsIn);
        EXPECT_EQ(log.Count("Trying to autentificate"), c.signsIn ? 1u : 0u);
        run.prefs().Close();
    }
}

TEST_F(PlatformSignIn, TheFirstSignedInFrameStoresItAndLogsTheListOnce) {
    StartMain(MainInMode(false));
    wk::GamesPlatform& games = wk::GamesPlatform::Of(engine);
    const std::size_t ids = games.settings().achievements.size();
    ASSERT_GT(ids, 0u);
    EXPECT_EQ(wk::Prefs::Default().GetInt("GameCenter"), 0);
    SocialManager::instance->LogIn();
    Run(2);
    ASSERT_TRUE(games.SignedIn());
    EXPECT_EQ(wk::Prefs::Default().GetInt("GameCenter"), 1);
    EXPECT_TRUE(log.Contains("OnProcessAuthentication: True"));
    SocialManager::instance->BT_Authenticate();  // signing in again loads nothing more
    Run(2);
    EXPECT_EQ(log.Count("Trying to load achievements"), 1u);
    EXPECT_EQ(log.Count("Got " + std::to_string(ids) + " achievements"), 1u);
    const auto& first = games.settings().achievements.front();
    EXPECT_TRUE(log.Contains("1 ID: " + first.id + " Completed: False Percent: 0"));

    // Reports are not counted in the platform mode, signed in or not.
    SocialManager::instance->ReportAchievemnt("Follower");
    EXPECT_EQ(wk::Prefs::Default().GetInt("Follower"), 0);
}

}  // namespace
