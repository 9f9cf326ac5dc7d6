// The road of one level through the whole game, headless on the virtual clock and driven the
// way a script drives it (presses by path, level taps on the level's clock): boot, consent, main
// menu, stage 1, level 1 won with its stored script, the next level; then a second run of the
// game on the same saves finds the stars.
#include <gtest/gtest.h>

#include <fstream>

#include "flow/flow_fixture.h"
#include "flow/preloader.h"
#include "flow/progress.h"
#include "level/runner/level_run.h"
#include "level/runner/outcome.h"
#include "platform/sdk/ad_network.h"
#include "platform/sdk/services.h"
#include "platform/ui/button.h"
#include "services/ads_manager.h"

namespace flowtest {
namespace {

const char* const kMain = "Main";

class GameRoadTest : public ::testing::Test {
  protected:
    ~GameRoadTest() override { SetOutcomeListener(nullptr); }

    // A fresh game on the saves of this test, booted through the Preloader until the main menu
    // is up and uncovered.
    void Boot() {
        engine = std::make_unique<wk::Engine>();
        engine->prefs().Open(dir / "prefs.db");
        wk::Services& services = wk::Services::Of(*engine);
        services.SetConfig(wk::ServiceConfig::Load(wk::paths::Assets() / "config" / "services.json",
                                                   dir / "no-user-settings.json"));
        services.OpenEventsLog(dir / "events.jsonl");
        engine->LoadScene("Preloader");
        ASSERT_TRUE(RunUntil(5, [&] { return Shown(&MenuManager::mainMenu) && !Covered(); }));
        EXPECT_EQ(Preloader::BootFailure(*engine), "");
    }
    MenuManager& Menus() { return *MenuManager::instance; }
    // The registry's screen `field` is shown (false before the main scene is there).
    bool Shown(wk::Handle<Menu> MenuManager::*field) {
        MenuManager* menus = MenuManager::instance.get();
        return menus && (menus->*field) && (menus->*field)->onScene;
    }
    bool Covered() { return !MenuManager::instance || Menus().shutter->covered(); }
    bool Loaded(const std::string& scene) { return engine->FindScene(scene) != nullptr; }

    bool RunUntil(double seconds, const std::function<bool()>& done) {
        const double end = engine->time().realtime + seconds;
        while (engine->time().realtime < end) {
            if (done()) return true;
            if (player && !player->BeforeFrame(*engine)) {
                ADD_FAILURE() << player->error();
                return false;
            }
            engine->Frame();
        }
        return done();
    }
    // Presses the button at `path` in the main scene now, as a script entry does; it must take
    // the press.
    void Press(const std::string& path, const std::string& scene = kMain) {
        SCOPED_TRACE(path);
        std::string error;
        auto script = TapScript::Parse("0:ui:" + scene + "/" + path, error);
        ASSERT_TRUE(script) << error;
        ScriptPlayer press(*script);
        std::string note;
        press.onNote = [&](const std::string& n) { note = n; };
        EXPECT_TRUE(press.BeforeFrame(*engine)) << press.error();
        EXPECT_EQ(note, "");
    }
    // Plays the level on screen to its win with its stored script, until the win screen takes
    // a press.
    void WinLevel(const std::string& name, const std::function<void()>& showWin = nullptr) {
        SCOPED_TRACE(name);
        json level = wk::ReadJsonFile(wk::paths::Assets() / "levels" / (name + ".json"));
        std::string error;
        auto script = TapScript::Parse(level["meta"]["solution"].get<std::string>(), error);
        ASSERT_TRUE(script) << error;
        player = std::make_unique<ScriptPlayer>(*script);
        bool won = false;
        SetOutcomeListener([&](const LevelOutcome& o) { won = o.kind == LevelOutcome::Kind::Win; });
        ASSERT_TRUE(RunUntil(30, [&] { return won; }));
        SetOutcomeListener(nullptr);
        player.reset();
        if (showWin) showWin();
        wk::GameObject* next = engine->Find("Canvas/WinMenu/BT_Next");
        ASSERT_TRUE(next);
        // The stars are lit one by one before the screen takes a press.
        ASSERT_TRUE(RunUntil(10, [&] {
            auto* b = next->GetComponent<wk::Button>();
            return Shown(&MenuManager::winMenu) && b && b->IsInteractable() && !Covered();
        }));
    }
    // From the main menu to Level_1_2 through the win of Level_1_1. `showWin` stands in for the
    // win screen's own showing when the screens are stand-ins.
    void DriveTheRoad(const std::function<void()>& showWin = nullptr) {
        ASSERT_NO_FATAL_FAILURE(OpenLevel(1));
        ASSERT_NO_FATAL_FAILURE(WinLevel("Level_1_1", showWin));
        Press("Canvas/WinMenu/BT_Next");
        ASSERT_TRUE(
            RunUntil(5, [&] { return Loaded("Level_1_2") && !Loaded("Level_1_1") && !Covered(); }));
    }
    // From the main menu into level `n` of stage 1.
    void OpenLevel(int n) {
        if (Shown(&MenuManager::gdprMenu)) {
            Press("Canvas/GDPRMenu/BT_Ok");
            ASSERT_TRUE(RunUntil(3, [&] { return !Shown(&MenuManager::gdprMenu); }));
        }
        Press("Canvas/MainMenu/BT_Play");
        ASSERT_TRUE(RunUntil(3, [&] { return Shown(&MenuManager::stageMenu) && !Covered(); }));
        Press("Canvas/StageMenu/Plates/Stage1");
        ASSERT_TRUE(RunUntil(3, [&] { return Shown(&MenuManager::level1Menu) && !Covered(); }));
        const std::string level = "Level_1_" + std::to_string(n);
        Press("Canvas/Levels1/Plates/Plate1/Level" + std::to_string(n));
        ASSERT_TRUE(RunUntil(3, [&] { return Loaded(level) && !Covered(); }));
    }

    wk::Log::Quiet quiet;
    testsupport::TempDir dir;
    std::unique_ptr<wk::Engine> engine;
    std::unique_ptr<ScriptPlayer> player;  // level taps while a level plays
};

TEST_F(GameRoadTest, BootToLevelTwoThroughTheWinOfLevelOneAndTheStarsStaySaved) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    ASSERT_TRUE(Shown(&MenuManager::gdprMenu));  // the first start asks for consent
    ASSERT_NO_FATAL_FAILURE(DriveTheRoad());
    EXPECT_EQ(Progress::LoadLevel(1, 1, "star1"), 1);
    EXPECT_EQ(Progress::LoadLevel(1, 2, "open"), 1);
    engine.reset();

    // Quit and start again: the saves are read back.
    ASSERT_NO_FATAL_FAILURE(Boot());
    EXPECT_FALSE(Shown(&MenuManager::gdprMenu));
    EXPECT_EQ(Progress::LoadLevel(1, 1, "star1"), 1);
    EXPECT_EQ(Progress::LoadLevel(1, 2, "open"), 1);
    EXPECT_EQ(Progress::LoadLevel(1, 3, "open"), 0);
    EXPECT_GE(Progress::TotalStars(1), 1);
}

// Three wins in a row with the shipped pacing: by delay, 60 s from the ad network's start, which
// comes on the eleventh poll when no remote switch arrives. The first Next once the delay is up
// shows an interstitial that stops the game until it is closed; a win within a minute of that
// close goes straight on; one after another minute shows the next. Level 4 on, past the
// first-levels gate.
TEST_F(GameRoadTest, ThreeWinsInARowShowInterstitialsAsTheShippedPacingSays) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    Progress::OpenAllProgress();
    AdsManager& ads = *AdsManager::instance;
    wk::AdNetwork& net = wk::AdNetwork::Of(*engine);
    net.settings().fillRate = 1;
    ASSERT_NO_FATAL_FAILURE(OpenLevel(4));
    const auto due = [&] {
        return ads.isAdsInited && net.IsInterstitialReady(ads.InterstitialAdUnitId) &&
               ads.startTime.SecondsSince(engine->WallNow()) <= 0;
    };
    std::vector<bool> shown;
    for (int level : {4, 5, 6}) {
        const std::string name = "Level_1_" + std::to_string(level);
        ASSERT_NO_FATAL_FAILURE(WinLevel(name));
        if (level == 5)
            ASSERT_FALSE(due()) << "the win came a minute after the last ad";
        else
            ASSERT_TRUE(RunUntil(130, due));  // waiting on the win screen
        Press("Canvas/WinMenu/BT_Next");
        ASSERT_TRUE(RunUntil(1, [&] {
            return net.panel() != wk::AdNetwork::Panel::None ||
                   Loaded("Level_1_" + std::to_string(level + 1));
        }));
        shown.push_back(net.panel() == wk::AdNetwork::Panel::Interstitial);
        if (shown.back()) {
            EXPECT_EQ(engine->time().timeScale, 0);
            EXPECT_TRUE(Menus().halfShutter->onScene);
            wk::GameObject* close = engine->Find("AdCanvas/Interstitial/BT_Close");
            ASSERT_TRUE(close);
            ASSERT_TRUE(RunUntil(10, [&] { return close->activeInHierarchy(); }));
            Press("AdCanvas/Interstitial/BT_Close", "AdPanels");
        }
        const std::string next = "Level_1_" + std::to_string(level + 1);
        ASSERT_TRUE(RunUntil(5, [&] { return Loaded(next) && !Loaded(name) && !Covered(); }));
        EXPECT_EQ(engine->time().timeScale, GameManager::instance->timeScale);
    }
    EXPECT_EQ(shown, (std::vector<bool>{true, false, true}));

    std::vector<std::string> names;
    for (const wk::LoggedEvent& e : wk::ReadEvents(dir / "events.jsonl"))
        if (e.service == "analytics") names.push_back(e.name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"login", "Level_1_4_Start", "Level_1_4_Finish",
                                        "Level_1_5_Start", "Level_1_5_Finish", "Level_1_6_Start",
                                        "Level_1_6_Finish", "Level_1_7_Start"}));
}

}  // namespace
}  // namespace flowtest
