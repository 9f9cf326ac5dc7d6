// The menu base and the registry: screens hidden at creation, the main menu shown at start, the
// half cover, and closing through the animation.
#include "menus/menu.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "menus/menu_manager.h"
#include "platform/anim/anim_controller.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace {

using nlohmann::json;

// Builds small scenes in JSON and checks how MenuManager and Menu treat them, without the shipped
// main scene. RegistryScene() lays out one plain Menu for each name here, and the registry tests
// load it into a fresh engine, then look at the state before and after the first frame. The last
// test needs no registry, only two menus. Each name is both a MenuManager field and an object
// under Screens, so it must match the field exactly.
const char* const kScreens[] = {"mainMenu",   "settingsMenu", "creditsMenu", "rateMenu",
                                "awardsMenu", "stageMenu",    "level1Menu",  "level2Menu",
                                "level3Menu", "level4Menu",   "gameMenu",    "pauseMenu",
                                "skipMenu",   "informMenu",   "winMenu",     "comicsMenu",
                                "quitMenu",   "gdprMenu",     "debugMenu"};

// A registry whose every field points at a screen laid out shown, and a shutter laid out hidden.
json RegistryScene() {
    json registry = {
        {"type", "MenuManager"}, {"shutter", "Shutter"}, {"halfShutter", "Screens/halfShutter"}};
    // The half cover is kept out of kScreens because it carries a HalfShutter component rather
    // than a Menu.
    json screens =
        json::array({{{"name", "halfShutter"}, {"components", {{{"type", "HalfShutter"}}}}}});
    // For "mainMenu" this links the registry field to "Screens/mainMenu" and adds an object of
    // that name.
    for (const char* field : kScreens) {
        registry[field] = std::string("Screens/") + field;
        screens.push_back({{"name", field}, {"components", {{{"type", "Menu"}}}}});
    }
    return {{"objects",
             {{{"name", "Shutter"},
               {"active", false},
               {"components", {{{"type", "FadeGroup"}}, {{"type", "Shutter"}}}}},
              {{"name", "Screens"}, {"children", screens}},
              {{"name", "Registry"}, {"components", {registry}}}}}};
}

TEST(MenuManager, HidesEveryScreenButTheAwardsAndConsentAtCreationAndShowsTheMainMenuAtStart) {
    wk::Engine engine;
    engine.LoadSceneFromJson("Main", RegistryScene(), "Main.json", wk::LoadMode::Single);
    MenuManager& menus = *MenuManager::instance;
    // The scene lays the shutter out inactive, so the registry must have switched it on while
    // loading.
    EXPECT_TRUE(menus.shutter->gameObject().activeSelf());
    for (const char* field : kScreens) {
        SCOPED_TRACE(field);
        wk::GameObject& screen = *engine.Find(std::string("Screens/") + field);
        // These two keep the active state of the scene, which is shown here. Their onScene is
        // still false, since being active and being on scene are separate states.
        const bool asLaidOut =
            std::string(field) == "awardsMenu" || std::string(field) == "gdprMenu";
        EXPECT_EQ(screen.activeSelf(), asLaidOut);
        EXPECT_FALSE(screen.GetComponent<Menu>()->onScene);
    }
    EXPECT_FALSE(engine.Find("Screens/halfShutter")->activeSelf());

    // Loading only creates the objects; the main menu appears with this first frame, so the checks
    // above must come before it.
    engine.Frame();  // the registry starts
    EXPECT_TRUE(menus.mainMenu->onScene);
    EXPECT_TRUE(menus.mainMenu->gameObject().activeSelf());
    EXPECT_FALSE(menus.stageMenu->onScene);

    // Stages 1 to 4 have a selection screen; numbers on either side give an empty handle instead
    // of failing.
    EXPECT_EQ(menus.LevelsMenuOf(3), menus.level3Menu);
    EXPECT_FALSE(menus.LevelsMenuOf(0));
    EXPECT_FALSE(menus.LevelsMenuOf(5));
}

TEST(MenuManager, TheHalfCoverIsShownAndHiddenWithALogLine) {
    wk::Engine engine;
    engine.LoadSceneFromJson("Main", RegistryScene(), "Main.json", wk::LoadMode::Single);
    MenuManager& menus = *MenuManager::instance;
    // Capturing begins after the scene has loaded, so the exact comparison below sees just the
    // lines of the two calls.
    wk::Log::Capture log;
    wk::Log::Quiet quiet;
    menus.HalfShutter_Show();
    EXPECT_TRUE(menus.halfShutter->onScene);
    menus.HalfShutter_Hide();
    EXPECT_FALSE(menus.halfShutter->onScene);
    EXPECT_FALSE(menus.halfShutter->gameObject().activeSelf());
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Half shutter SHOW", "Half shutter HIDE"}));
}

TEST(Menu, ClosesAtTheEndOfItsClosingAnimationOrAtOnceWithoutOne) {
    wk::Engine engine;
    // Clip 1 is the closing one: 0.4 s long, with an event at its very end that calls a_Hide, and
    // it is this event that takes the menu off the scene.
    auto closing = std::make_shared<wk::AnimController>(wk::AnimController::Parse(
        {{"clips",
          {{"0", {{"length", 1}}},
           {"1", {{"length", 0.4}, {"events", {{{"time", 0.4}, {"op", "a_Hide"}}}}}}}}},
        "Closing.json", "Closing"));
    // The animator runs on real time; on game time the closing clip would never advance once
    // timeScale is 0, and the menu would stay up.
    engine.LoadSceneFromJson(
        "Main",
        {{"objects",
          {{{"name", "Animated"},
            {"components", {{{"type", "Animator"}, {"realTime", true}}, {{"type", "Menu"}}}}},
           {{"name", "Plain"}, {"components", {{{"type", "Menu"}}}}}}}},
        "Main.json", wk::LoadMode::Single);
    engine.Find("Animated")->GetComponent<wk::Animator>()->SetController(closing);
    Menu& animated = *engine.Find("Animated")->GetComponent<Menu>();
    Menu& plain = *engine.Find("Plain")->GetComponent<Menu>();
    animated.Show();
    plain.Show();
    engine.time().timeScale = 0;  // menus close while game time is stopped too

    // With no animator to wait for, the menu is gone within the call, before another frame runs.
    plain.Close();
    EXPECT_FALSE(plain.onScene);
    animated.Close();
    // At 0.3 s the 0.4 s clip is still playing; the further 0.2 s makes 0.5 s and passes the
    // event.
    engine.RunFor(0.3);
    EXPECT_TRUE(animated.onScene);
    engine.RunFor(0.2);
    EXPECT_FALSE(animated.onScene);
    EXPECT_FALSE(animated.gameObject().activeSelf());
}

}  // namespace
