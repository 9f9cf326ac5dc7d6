// The random player of the long headless runs: from a first start it gets through consent and
// the menus into levels, taps them and wins some, leaves and restarts them, and never presses
// what leaves the game. One seed plays one run.
#include "level/runner/random_player.h"

#include <gtest/gtest.h>

#include <set>

#include "flow/progress.h"
#include "level/runner/level_run.h"
#include "level/runner/outcome.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/prefs/prefs.h"
#include "platform/sdk/services.h"
#include "support/temp_dir.h"

namespace {

struct Played {
    std::uint64_t taps = 0, presses = 0;
    int levelsEntered = 0, wins = 0;
    int starsSaved = 0;
    bool quit = false;
};

Played Play(std::uint64_t seed, double seconds) {
    testsupport::TempDir dir;
    Played p;
    {
        wk::Engine engine;
        engine.prefs().Open(dir / "prefs.db");
        wk::Services& services = wk::Services::Of(engine);
        services.SetConfig(wk::ServiceConfig::Load(wk::paths::Assets() / "config" / "services.json",
                                                   dir / "no-user-settings.json"));
        services.OpenEventsLog(dir / "events.jsonl");
        engine.LoadScene("Preloader");
        SetOutcomeListener([&](const LevelOutcome& o) {
            if (o.kind == LevelOutcome::Kind::Win) ++p.wins;
        });
        RandomPlayer player(seed);
        std::set<int> levels;
        while (engine.time().realtime < seconds && !engine.quitRequested()) {
            player.BeforeFrame(engine);
            engine.Frame();
            for (auto& s : engine.scenes())
                if (IsLevelScene(*s)) levels.insert(s->id);
        }
        SetOutcomeListener(nullptr);
        p.quit = engine.quitRequested();
        p.taps = player.taps();
        p.presses = player.presses();
        p.levelsEntered = static_cast<int>(levels.size());
        p.starsSaved = Progress::TotalStars(0);
    }
    return p;
}

TEST(RandomPlayer, KeepsAGameGoingThroughLevelsAndRestartsAndPlaysTheSameRunFromTheSameSeed) {
    wk::Log::Quiet quiet;
    const Played a = Play(3, 600);
    EXPECT_FALSE(a.quit);
    // Ten minutes: through the menus into many levels (each restart is a level scene of its
    // own), taps in them, and wins that are saved.
    EXPECT_GE(a.levelsEntered, 10);
    EXPECT_GE(a.taps, 50u);
    EXPECT_GE(a.wins, 1);
    EXPECT_GE(a.starsSaved, 3);

    const Played b = Play(3, 600);
    EXPECT_EQ(b.taps, a.taps);
    EXPECT_EQ(b.presses, a.presses);
    EXPECT_EQ(b.levelsEntered, a.levelsEntered);
    EXPECT_EQ(b.starsSaved, a.starsSaved);
}

TEST(RandomPlayer, PressesOnlyWhatKeepsAGameGoing) {
    const struct {
        const char* path;
        bool pressable;
    } cases[] = {
        {"Canvas/GDPRMenu/BT_Ok", true},
        {"Canvas/MainMenu/BT_Play", true},
        {"Canvas/StageMenu/Plates/Stage3", true},
        {"Canvas/Levels2/Plates/Plate2/Level17", true},
        {"Canvas/PauseMenu/BT_Restart", true},
        {"Canvas/WinMenu/BT_Next", true},
        {"AdCanvas/Interstitial/BT_Close", true},
        // Quitting, links out of the game, rating, and screens it has no way back from.
        {"Canvas/MainMenu/BT_Quit", false},
        {"Canvas/QuitMenu/BT_Quit", false},
        {"Canvas/MainMenu/BT_RateIt", false},
        {"Canvas/RateMenu/BT_OK", false},
        {"Canvas/MainMenu/BT_Facebook", false},
        {"Canvas/StageMenu/BT_MoreGames", false},
        {"Canvas/GDPRMenu/BT_Privacy", false},
        {"Canvas/MainMenu/BT_Settings", false},
        {"Canvas/WinMenu/CrossPromo/Local", false},
        {"Canvas/DebugMenu/BT_ClearProgress", false},
        {"AdCanvas/Interstitial/Art", false},
    };
    for (const auto& c : cases) EXPECT_EQ(RandomPlayer::Pressable(c.path), c.pressable) << c.path;
}

}  // namespace
