// The rating prompt: its automatic showing on the wall clock at level starts, never once rated,
// and the return from the store that counts as rated only after more than ten seconds away.
#include "menus/rate_menu.h"

#include <cmath>
#include <fstream>

#include "flow/progress.h"
#include "level/universe.h"
#include "menus/main_scene_fixture.h"
#include "platform/core/event.h"

namespace {

using screentest::GameRun;
using screentest::MainSceneTest;

class RatePrompt : public MainSceneTest {
  protected:
    // Level starts ask the prompt by name, as the level controller does.
    static void LevelStarts(GameRun& run) {
        wk::CallOperation(run.Menus().rateMenu->gameObject(), "ShowAuto");
    }
    // The virtual clock to a whole second, so the wall clock's seconds fall where the test says.
    static double WholeSecond(GameRun& run) {
        wk::VirtualClock& clock = *run.engine.virtualClock();
        clock.Advance(std::ceil(clock.Now()) - clock.Now());
        return clock.Now();
    }
    static void AdvanceTo(GameRun& run, double t) {
        wk::VirtualClock& clock = *run.engine.virtualClock();
        clock.Advance(t + 1e-6 - clock.Now());
    }
};

TEST_F(RatePrompt, ShowsAtLevelStartsAfterThreeThenSixThenNineMinutes) {
    GameRun run(PrefsFile());
    std::ofstream(dir / "Level.json") << R"({"objects": [{"name": "Camera", "components": [
        {"type": "Camera", "size": 5, "level": true}, {"type": "Universe"}]}]})";
    run.engine.AddSceneDir(dir.Path());
    run.engine.LoadScene("Level", wk::LoadMode::Additive);
    run.engine.RunFor(1.0);
    Universe& level = *Universe::instance;
    ASSERT_EQ(run.Menus().rateMenu->gameObject().GetComponent<RateMenu>()->minutesBeforeAutoShow,
              3.0);

    const double t0 = WholeSecond(run);
    const struct {
        double at;  // seconds after the first level start
        bool shows;
    } starts[] = {{0, false},  {179, false}, {180, true},   {539, false},
                  {540, true}, {600, false}, {1079, false}, {1080, true}};
    for (const auto& s : starts) {
        SCOPED_TRACE(s.at);
        AdvanceTo(run, t0 + s.at);
        level.canTap = true;
        LevelStarts(run);
        EXPECT_EQ(run.Menus().rateMenu->onScene, s.shows);
        if (!s.shows) continue;
        // Up over a stopped level until closed.
        EXPECT_FALSE(level.canTap);
        EXPECT_EQ(run.engine.time().timeScale, 0);
        ASSERT_TRUE(run.Press("RateMenu/BT_Close"));
        EXPECT_TRUE(level.canTap);
        EXPECT_EQ(run.engine.time().timeScale, 1);
        run.engine.RunFor(0.3);
        EXPECT_FALSE(run.Menus().rateMenu->onScene);
    }
}

TEST_F(RatePrompt, NeverShowsByItselfOnceRated) {
    GameRun run(PrefsFile());
    Progress::Rated(true);
    const double t0 = WholeSecond(run);
    for (double at : {0.0, 180.0, 540.0, 3600.0}) {
        AdvanceTo(run, t0 + at);
        LevelStarts(run);
        EXPECT_FALSE(run.Menus().rateMenu->onScene) << at;
    }
    // The main menu's button still shows it.
    ASSERT_TRUE(run.Press("GDPRMenu/BT_Ok"));
    run.engine.RunFor(0.5);
    ASSERT_TRUE(run.Press("MainMenu/BT_RateIt"));
    EXPECT_TRUE(run.Menus().rateMenu->onScene);
}

TEST_F(RatePrompt, ComingBackFromTheStoreAfterMoreThanTenSecondsCountsAsRated) {
    const struct {
        const char* name;
        bool ok;  // OK (to the store) rather than close
        double away;
        bool rated;
    } cases[] = {{"OK, 5 s away", true, 5, false},
                 {"OK, 70 s away", true, 70, true},
                 {"OK, 11 s away", true, 11, true},
                 {"close, 70 s away", false, 70, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(PrefsFile());
        GameRun run(PrefsFile());
        RateMenu& rate = *run.Menus().rateMenu->gameObject().GetComponent<RateMenu>();
        rate.Show();
        ASSERT_TRUE(run.Press(c.ok ? "RateMenu/BT_OK" : "RateMenu/BT_Close"));
        run.engine.RunFor(0.3);
        EXPECT_FALSE(rate.onScene);
        WholeSecond(run);
        run.engine.SetAppPaused(true);
        EXPECT_EQ(run.Prefs().GetString(RateMenu::kRateTimeKey).empty(), !c.ok);
        run.engine.virtualClock()->Advance(c.away);
        run.engine.SetAppPaused(false);
        EXPECT_EQ(Progress::Rated(), c.rated);
        EXPECT_FALSE(rate.goToRateIt);
        // A later trip away is no rating of its own.
        Progress::Rated(false);
        run.engine.SetAppPaused(true);
        run.engine.virtualClock()->Advance(70);
        run.engine.SetAppPaused(false);
        EXPECT_FALSE(Progress::Rated());
    }
}

}  // namespace
