// The stage and level selections of the shipped main scene, headless on the virtual clock: stage
// gates by the star total, level buttons from stored progress, presses held back while the pager
// moves, the level start and the back buttons, each behind the shutter.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "flow/background.h"
#include "flow/flow_fixture.h"
#include "flow/progress.h"
#include "localisation/localised_text.h"
#include "menus/stage_button.h"
#include "platform/audio/audio_source.h"
#include "platform/core/input.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "sound/sound_manager.h"

namespace flowtest {
namespace {

class SelectionTest : public FlowTest {
  protected:
    // Stores `stars` stars as whole levels of three from stage 1 on (the last level holds the
    // rest) in a started game, and has them counted again.
    void StoreStars(int stars) {
        for (int stage = 1; stage <= 4 && stars > 0; ++stage)
            for (int level = 1; level <= 30 && stars > 0; ++level)
                for (int k = 1; k <= 3 && stars > 0; ++k, --stars)
                    wk::Prefs::Default().SetInt("stage_" + std::to_string(stage) + "_star" +
                                                    std::to_string(k) + "Level" +
                                                    std::to_string(level),
                                                1);
        Progress::Init();
    }

    wk::GameObject& At(const std::string& path) {
        wk::GameObject* o = engine.Find(path);
        EXPECT_TRUE(o) << path;
        return *o;
    }
    bool Shown(const std::string& path) { return At(path).activeInHierarchy(); }
    wk::Button& ButtonAt(const std::string& path) { return *At(path).GetComponent<wk::Button>(); }
    std::string TextAt(const std::string& path) { return At(path).GetComponent<wk::Text>()->text; }
    bool LevelThere(int stage, int level) {
        return !engine.FindSceneFile(GameManager::LevelSceneName(stage, level)).empty();
    }
    std::string LevelPath(int stage, int level) {
        return "Canvas/Levels" + std::to_string(stage) + "/Plates/Plate" +
               (level > 15 ? "2" : "1") + "/Level" + std::to_string(level);
    }

    // Shows a screen as the screen before it does, with the shutter uncovering.
    void ShowScreen(const wk::Handle<Menu>& menu) {
        MenuManager::Hide(Menus().mainMenu);
        MenuManager::Show(menu);
        engine.Frame();
        ASSERT_TRUE(RunUntil(2, [&] { return !TheShutter().covered(); }));
    }
    // Runs until the shutter covers the screen and the screens have swapped behind it.
    bool CoveredThenUncovered() {
        bool covered = TheShutter().covered();
        return covered && RunUntil(3, [&] { return !TheShutter().covered(); });
    }
    int ShownBackdrop() {
        int shown = -1;
        auto& list = Background::instance->backgrounds;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i]->activeSelf()) shown = shown < 0 ? static_cast<int>(i) : 99;
        return shown;
    }
};

struct GateCase {
    int stars, stage;
    bool open;
    const char* reads;  // on a locked plate
};

class StageGateTest : public SelectionTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(StageGateTest, AStageOpensWhenTheStarTotalReachesItsThreshold) {
    const GateCase c = GetParam();
    StartMain();
    StoreStars(c.stars);
    ShowScreen(Menus().stageMenu);
    const std::string plate = "Canvas/StageMenu/Plates/Stage" + std::to_string(c.stage);
    EXPECT_EQ(ButtonAt(plate).IsInteractable(), c.open);
    EXPECT_EQ(Shown(plate + "/Lock"), !c.open);
    EXPECT_EQ(Shown(plate + "/Shade"), !c.open);
    if (!c.open) {
        EXPECT_EQ(TextAt(plate + "/Shade/Count"), c.reads);
    }
    EXPECT_EQ(TextAt("Canvas/StageMenu/Stars/Count"), std::to_string(c.stars));
    // A locked plate takes no press; an open one starts the way to its levels.
    EXPECT_EQ(ButtonAt(plate).Press(), c.open);
    EXPECT_EQ(TheShutter().covered(), c.open);
}

// The shipped thresholds, two thirds of the stars of the stages before: stage 2 at 60, stage 3
// at 120, stage 4 at 180.
INSTANTIATE_TEST_SUITE_P(
    Thresholds, StageGateTest,
    ::testing::Values(GateCase{0, 1, true, ""}, GateCase{59, 2, false, "59/60"},
                      GateCase{60, 2, true, ""}, GateCase{60, 3, false, "60/120"},
                      GateCase{119, 3, false, "119/120"}, GateCase{120, 3, true, ""},
                      GateCase{179, 4, false, "179/180"}, GateCase{180, 4, true, ""}),
    [](const auto& p) {
        return std::to_string(p.param.stars) + "StarsStage" + std::to_string(p.param.stage);
    });

TEST_F(SelectionTest, AStageOpensWhileItsPlateIsShownOnceAWinBringsTheStars) {
    StartMain();
    StoreStars(59);
    ShowScreen(Menus().stageMenu);
    const std::string plate = "Canvas/StageMenu/Plates/Stage2";
    ASSERT_TRUE(Shown(plate + "/Lock"));
    Progress::SaveLevel(3, 1, true, {1, 0, 0}, 0, 0);
    engine.Frame();
    EXPECT_FALSE(Shown(plate + "/Lock"));
    EXPECT_FALSE(Shown(plate + "/Shade"));
    EXPECT_TRUE(ButtonAt(plate).IsInteractable());
}

// A level the game does not have yet (no file) shows locked and untitled whatever the progress
// says; one it has carries its title from the level value table.
TEST_F(SelectionTest, LevelButtonsShowTheStoredProgressOfTheShownStage) {
    StartMain();
    Progress::SaveLevel(1, 1, true, {1, 1, 0}, 0, 0);   // opens level 2
    Progress::SaveLevel(1, 15, true, {1, 1, 1}, 0, 0);  // opens level 16
    ShowScreen(Menus().level1Menu);
    const struct {
        int stage, level;
        bool open;
        const char* stars;  // lit marks
    } cases[] = {
        {1, 1, true, "110"}, {1, 2, true, "000"},  {1, 3, false, ""},
        {1, 15, false, ""},  {1, 16, true, "000"}, {1, 30, false, ""},
    };
    // The file rule at work: some level of the game is still missing, opened all the same.
    int missing = 0;
    for (int n = 120; n >= 1 && !missing; --n)
        if (!LevelThere((n - 1) / 30 + 1, (n - 1) % 30 + 1)) missing = n;
    auto check = [&](const auto& c) {
        SCOPED_TRACE("stage " + std::to_string(c.stage) + " level " + std::to_string(c.level));
        const std::string b = LevelPath(c.stage, c.level);
        const bool there = LevelThere(c.stage, c.level), open = c.open && there;
        EXPECT_EQ(TextAt(b + "/Number"), std::to_string(c.level));
        EXPECT_EQ(Shown(b + "/Number"), open);
        EXPECT_EQ(Shown(b + "/Open"), open);
        EXPECT_EQ(Shown(b + "/Stars"), open);
        EXPECT_EQ(Shown(b + "/Lock"), !open);
        EXPECT_EQ(ButtonAt(b).IsInteractable(), open);
        EXPECT_EQ(Shown(b + "/Title"), there);
        if (there) {
            const std::string id =
                "level_" + std::to_string(c.stage) + "_" + std::to_string(c.level);
            EXPECT_EQ(At(b + "/Title").GetComponent<LocalisedText>()->ID, id);
            EXPECT_NE(TextAt(b + "/Title"), id);  // the table has its words
            EXPECT_NE(TextAt(b + "/Title"), "");
        }
        if (!open) return;
        std::string lit;
        for (int k = 1; k <= 3; ++k)
            lit += Shown(b + "/Stars/Star" + std::to_string(k)) ? '1' : '0';
        EXPECT_EQ(lit, c.stars);
    };
    for (const auto& c : cases) check(c);

    // Won while the selection was hidden: level 3 is open when it returns.
    MenuManager::Hide(Menus().level1Menu);
    Progress::SaveLevel(1, 2, true, {1, 0, 0}, 0, 0);
    MenuManager::Show(Menus().level1Menu);
    engine.Frame();
    check(cases[0]);
    check(decltype(cases[0]){1, 2, true, "100"});
    check(decltype(cases[0]){1, 3, true, "000"});

    // Stage 2's selection reads stage 2's records: only its first level is open.
    MenuManager::Hide(Menus().level1Menu);
    ShowScreen(Menus().level2Menu);
    EXPECT_EQ(GameManager::instance->currentStage, 2);
    check(decltype(cases[0]){2, 1, true, "000"});
    check(decltype(cases[0]){2, 2, false, ""});

    if (!missing) GTEST_SKIP() << "every level of the game is there";
    const int stage = (missing - 1) / 30 + 1, level = (missing - 1) % 30 + 1;
    Progress::SaveLevel(stage, level - 1, true, {0, 0, 0}, 0, 0);  // opens it
    MenuManager::Hide(Menus().LevelsMenuOf(2));
    ShowScreen(Menus().LevelsMenuOf(stage));
    ASSERT_EQ(Progress::LoadLevel(stage, level, "open"), 1);
    check(decltype(cases[0]){stage, level, true, "000"});
}

class PressTest : public SelectionTest, public ::testing::WithParamInterface<const char*> {};

// The button's screen is dragged by a finger from the button's own place.
TEST_P(PressTest, PressesWaitUntilHalfASecondAfterTheRowStartsToSettle) {
    const std::string path = GetParam();
    {
        StartMain();
        const bool stages = path.find("StageMenu") != std::string::npos;
        const wk::Handle<Menu>& menu = stages ? Menus().stageMenu : Menus().level1Menu;
        ShowScreen(menu);
        wk::Button& button = ButtonAt(path);
        const wk::Vec2 at = *At(path).GetComponent<wk::RectTransform>()->ScreenCenter();

        const float way = at.x < 640 ? 1.f : -1.f;  // towards the middle
        engine.input().Push({wk::PointerEvent::Kind::Down, at});
        engine.Frame();
        for (float dx = 50; dx <= 300; dx += 50) {
            engine.input().Push({wk::PointerEvent::Kind::Move, {at.x + way * dx, at.y}});
            engine.Frame();
        }
        button.Press();  // taken by the button, ignored by the screen mid-drag
        EXPECT_FALSE(TheShutter().covered());
        engine.input().Push({wk::PointerEvent::Kind::Up, {at.x + way * 300, at.y}});
        engine.Frame();  // too short to turn the page: the row settles back
        Run(0.4);
        button.Press();
        EXPECT_FALSE(TheShutter().covered());
        Run(0.15);
        button.Press();
        EXPECT_TRUE(TheShutter().covered());
        EXPECT_EQ(PagerOf(menu).curToggle, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Buttons, PressTest,
                         ::testing::Values("Canvas/Levels1/Plates/Plate1/Level1",
                                           "Canvas/Levels1/BT_Back", "Canvas/Levels1/BT_Comics",
                                           "Canvas/StageMenu/Plates/Stage1",
                                           "Canvas/StageMenu/BT_Back"),
                         [](const auto& p) {
                             std::string name;
                             for (char ch : std::string(p.param))
                                 if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
                             return name;
                         });

TEST_F(SelectionTest, AStageAndALevelButtonStartTheLevelBehindTheShutter) {
    WriteBareLevel(2, 16);
    GameManager& gm = StartMain();
    StoreStars(60);
    wk::Prefs::Default().SetInt("stage_2_openLevel16", 1);
    ShowScreen(Menus().stageMenu);
    EXPECT_EQ(ShownBackdrop(), 5);

    ASSERT_TRUE(ButtonAt("Canvas/StageMenu/Plates/Stage2").Press());
    ASSERT_TRUE(CoveredThenUncovered());
    EXPECT_FALSE(Menus().stageMenu->onScene);
    ASSERT_TRUE(Menus().level2Menu->onScene);
    EXPECT_EQ(gm.currentStage, 2);
    EXPECT_EQ(ShownBackdrop(), 2);

    PagerOf(Menus().level2Menu).BT_Right();
    Run(1);
    ASSERT_TRUE(ButtonAt(LevelPath(2, 16)).Press());
    EXPECT_TRUE(TheShutter().covered());
    float opacityAtLoad = -1;
    ASSERT_TRUE(RunUntil(
        2, [&] { return ScenesNamed("Level_2_16") == 1; },
        [&] {
            if (opacityAtLoad < 0 && ScenesNamed("Level_2_16"))
                opacityAtLoad = TheShutter().opacity();
        }));
    EXPECT_FLOAT_EQ(opacityAtLoad, 1.f);
    EXPECT_FALSE(Menus().level2Menu->onScene);
    EXPECT_TRUE(Menus().gameMenu->onScene);
    EXPECT_TRUE(gm.inLevel);
    EXPECT_EQ(gm.currentLevel, 16);
    EXPECT_EQ(SoundManager::instance->musicAudioOut->clip().name(), "gameMusic");
    EXPECT_TRUE(RunUntil(2, [&] { return !TheShutter().covered(); }));  // the level uncovers it
}

struct BackCase {
    const char* button;
    bool fromStages;
    wk::Handle<Menu> MenuManager::*next;
    int backdrop;  // -1: the next screen sets its own
};

class BackTest : public SelectionTest, public ::testing::WithParamInterface<BackCase> {};

TEST_P(BackTest, BackAndComicButtonsSwapTheScreensBehindTheShutter) {
    const BackCase c = GetParam();
    StartMain();
    const wk::Handle<Menu>& from = c.fromStages ? Menus().stageMenu : Menus().level1Menu;
    ShowScreen(from);
    ASSERT_TRUE(ButtonAt(c.button).Press());
    EXPECT_TRUE(from->onScene);  // until the shutter covers the screen
    ASSERT_TRUE(RunUntil(1, [&] { return !from->onScene; }));
    EXPECT_FLOAT_EQ(TheShutter().opacity(), 1.f);
    EXPECT_TRUE((Menus().*c.next)->onScene);
    if (c.backdrop >= 0) {
        EXPECT_EQ(ShownBackdrop(), c.backdrop);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, BackTest,
    ::testing::Values(BackCase{"Canvas/StageMenu/BT_Back", true, &MenuManager::mainMenu, -1},
                      BackCase{"Canvas/Levels1/BT_Back", false, &MenuManager::stageMenu, 5},
                      BackCase{"Canvas/Levels1/BT_Comics", false, &MenuManager::comicsMenu, 6}),
    [](const auto& p) {
        return std::string(p.param.fromStages ? "Stages" : "Levels") +
               (std::string(p.param.button).find("Comics") != std::string::npos ? "Comics"
                                                                                : "Back");
    });

class WindowTest : public SelectionTest,
                   public ::testing::WithParamInterface<std::pair<int, int>> {};

// Wide, portrait and very wide windows: every button of a plate is on the screen, clear of the
// others and of the screen's own buttons, and the stage plate sits between its page buttons.
TEST_P(WindowTest, EveryButtonOfAPlateIsOnScreenAndClearOfTheOthers) {
    const auto [w, h] = GetParam();
    engine.screen().width = w;
    engine.screen().height = h;
    StartMain();
    auto rectOf = [&](const std::string& path) {
        return *At(path).GetComponent<wk::RectTransform>()->ScreenRect();
    };
    auto apart = [](const wk::UiRect& a, const wk::UiRect& b) {
        return a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
    };
    auto onScreen = [&](const wk::UiRect& r) {
        return r.x >= 0 && r.y >= 0 && r.x + r.w <= w && r.y + r.h <= h;
    };
    ShowScreen(Menus().level1Menu);
    std::vector<std::string> fixed = {"Canvas/Levels1/BT_Back", "Canvas/Levels1/BT_Comics",
                                      "Canvas/Levels1/BT_Right", "Canvas/Levels1/Title",
                                      "Canvas/Levels1/Dots"};
    for (int level = 1; level <= 15; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const wk::UiRect r = rectOf(LevelPath(1, level));
        EXPECT_TRUE(onScreen(r));
        EXPECT_GE(r.w, std::min(w, h) / 8.f);  // big enough to read and press
        for (int other = 1; other < level; ++other)
            EXPECT_TRUE(apart(r, rectOf(LevelPath(1, other))));
        for (const auto& f : fixed) EXPECT_TRUE(apart(r, rectOf(f))) << f;
    }
    MenuManager::Hide(Menus().level1Menu);
    ShowScreen(Menus().stageMenu);
    const wk::UiRect plate = rectOf("Canvas/StageMenu/Plates/Stage1");
    EXPECT_TRUE(onScreen(plate));
    for (const char* f : {"Canvas/StageMenu/BT_Back", "Canvas/StageMenu/BT_Right",
                          "Canvas/StageMenu/Title", "Canvas/StageMenu/Dots"})
        EXPECT_TRUE(apart(plate, rectOf(f))) << f;
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowTest,
                         ::testing::Values(std::pair{1280, 720}, std::pair{720, 1280},
                                           std::pair{1024, 768}, std::pair{2560, 1080}),
                         [](const auto& p) {
                             return std::to_string(p.param.first) + "x" +
                                    std::to_string(p.param.second);
                         });

TEST_F(SelectionTest, TheStarAndLevelLabelsReadWhenShown) {
    json main = ShippedMain();
    FindObject(main["objects"], "Canvas")
        ->at("children")
        .push_back({{"name", "Labels"},
                    {"active", false},
                    {"children",
                     {{{"name", "Stars"},
                       {"components", {{{"type", "Text"}}, {{"type", "CountOfStars"}}}}},
                      {{"name", "Level"},
                       {"components", {{{"type", "Text"}}, {{"type", "CurrLevel"}}}}}}}});
    GameManager& gm = StartMain(main);
    Progress::SaveLevel(1, 4, true, {1, 1, 0}, 0, 0);
    gm.currentStage = 2;
    gm.currentLevel = 17;
    At("Canvas/Labels").SetActive(true);
    EXPECT_EQ(TextAt("Canvas/Labels/Stars"), "2");
    EXPECT_EQ(TextAt("Canvas/Labels/Level"), "2-17");
}

}  // namespace
}  // namespace flowtest
