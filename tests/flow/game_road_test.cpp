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
#include "platform/ui/button.h"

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
    void Press(const std::string& path) {
        SCOPED_TRACE(path);
        std::string error;
        auto script = TapScript::Parse("0:ui:" + std::string(kMain) + "/" + path, error);
        ASSERT_TRUE(script) << error;
        ScriptPlayer press(*script);
        std::string note;
        press.onNote = [&](const std::string& n) { note = n; };
        EXPECT_TRUE(press.BeforeFrame(*engine)) << press.error();
        EXPECT_EQ(note, "");
    }
    // From the main menu to Level_1_2 through the win of Level_1_1. `showWin` stands in for the
    // win screen's own showing when the screens are stand-ins.
    void DriveTheRoad(const std::function<void()>& showWin = nullptr) {
        if (Shown(&MenuManager::gdprMenu)) {
            Press("Canvas/GDPRMenu/BT_Ok");
            ASSERT_TRUE(RunUntil(3, [&] { return !Shown(&MenuManager::gdprMenu); }));
        }
        Press("Canvas/MainMenu/BT_Play");
        ASSERT_TRUE(RunUntil(3, [&] { return Shown(&MenuManager::stageMenu) && !Covered(); }));
        Press("Canvas/StageMenu/Plates/Stage1");
        ASSERT_TRUE(RunUntil(3, [&] { return Shown(&MenuManager::level1Menu) && !Covered(); }));
        Press("Canvas/Levels1/Plates/Plate1/Level1");
        ASSERT_TRUE(RunUntil(3, [&] { return Loaded("Level_1_1") && !Covered(); }));

        // The level's stored winning script, on the level's own clock.
        json level = wk::ReadJsonFile(wk::paths::Assets() / "levels" / "Level_1_1.json");
        std::string error;
        auto script = TapScript::Parse(level["meta"]["solution"].get<std::string>(), error);
        ASSERT_TRUE(script) << error;
        player = std::make_unique<ScriptPlayer>(*script);
        bool won = false;
        SetOutcomeListener([&](const LevelOutcome& o) { won = o.kind == LevelOutcome::Kind::Win; });
        ASSERT_TRUE(RunUntil(30, [&] { return won; }));
        player.reset();
        if (showWin) showWin();
        wk::GameObject* next = engine->Find("Canvas/WinMenu/BT_Next");
        ASSERT_TRUE(next);
        // The stars are lit one by one before the screen takes a press.
        ASSERT_TRUE(RunUntil(10, [&] {
            auto* b = next->GetComponent<wk::Button>();
            return Shown(&MenuManager::winMenu) && b && b->IsInteractable() && !Covered();
        }));
        Press("Canvas/WinMenu/BT_Next");
        ASSERT_TRUE(
            RunUntil(5, [&] { return Loaded("Level_1_2") && !Loaded("Level_1_1") && !Covered(); }));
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

}  // namespace
}  // namespace flowtest
