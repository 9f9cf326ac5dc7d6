// Esc as the phone's back key: what it does on each screen, topmost first, and nothing while the
// shutter covers the screen or the consent screen waits.
#include "menus/back_key.h"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "menus/menu_manager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/ui/button.h"

namespace {

using nlohmann::json;

// A screen that remembers which of its buttons' operations was called last.
class RecordingScreen : public Menu {
  public:
    static void Describe(wk::TypeBuilder<RecordingScreen>& t) {
        DescribeMenu(t);
        t.Op("BT_Cancel", &RecordingScreen::BT_Cancel)
            .Op("BT_Close", &RecordingScreen::BT_Close)
            .Op("BT_UnPause", &RecordingScreen::BT_UnPause)
            .Op("BT_Menu", &RecordingScreen::BT_Menu)
            .Op("BT_Pause", &RecordingScreen::BT_Pause)
            .Op("BT_Back", &RecordingScreen::BT_Back)
            .Op("BT_Quit", &RecordingScreen::BT_Quit);
    }
    // Each operation only notes its name, so a test sees which one ran without the effects of a
    // real screen. A second call on the same screen overwrites the first.
    void BT_Cancel() { called = "BT_Cancel"; }
    void BT_Close() { called = "BT_Close"; }
    void BT_UnPause() { called = "BT_UnPause"; }
    void BT_Menu() { called = "BT_Menu"; }
    void BT_Pause() { called = "BT_Pause"; }
    void BT_Back() { called = "BT_Back"; }
    void BT_Quit() { called = "BT_Quit"; }
    std::string called;
};

// Each name serves twice, as a MenuManager setting and as the name of an object under Screens. The
// helpers below loop over this list, so a screen added here is built, registered, shown or hidden
// and read back with no further change.
const char* const kScreens[] = {"mainMenu",   "settingsMenu", "creditsMenu", "rateMenu",
                                "stageMenu",  "level1Menu",   "level2Menu",  "level3Menu",
                                "level4Menu", "gameMenu",     "pauseMenu",   "skipMenu",
                                "informMenu", "winMenu",      "comicsMenu",  "quitMenu",
                                "gdprMenu",   "debugMenu",    "halfShutter", "awardsMenu"};

json Scene() {
    json registry = {{"type", "MenuManager"}, {"shutter", "Shutter"}};
    json screens = json::array();
    for (const char* field : kScreens) {
        registry[field] = std::string("Screens/") + field;
        screens.push_back({{"name", field}, {"components", {{{"type", "RecordingScreen"}}}}});
    }
    return {
        {"objects",
         {{{"name", "Shutter"}, {"components", {{{"type", "FadeGroup"}}, {{"type", "Shutter"}}}}},
          {{"name", "Screens"}, {"children", screens}},
          {{"name", "Registry"}, {"components", {registry}}},
          {{"name", "BackKey"}, {"components", {{{"type", "BackKey"}}}}}}}};
}

class BackKeyTest : public ::testing::Test {
  protected:
    BackKeyTest() {
        // The scene has to be loaded before Shutter() is used, since that goes through
        // MenuManager::instance.
        engine.LoadSceneFromJson("Main", Scene(), "Main.json", wk::LoadMode::Single);
        engine.Frame();
        Shutter().gameObject().SetActive(false);  // uncovered
    }
    ::Shutter& Shutter() { return *MenuManager::instance->shutter; }
    RecordingScreen& Screen(const std::string& field) {
        return *engine.Find("Screens/" + field)->GetComponent<RecordingScreen>();
    }
    // Puts each screen into a known state and forgets earlier calls, so the cases of one test can
    // share an engine.
    void ShowOnly(const std::set<std::string>& shown) {
        for (const char* field : kScreens) {
            RecordingScreen& s = Screen(field);
            s.called.clear();
            if (shown.count(field))
                s.Show();
            else
                s.Hide();
        }
    }
    // Holds the key for one frame and leaves it up for another, so the next call is a new press
    // and not the same one still held.
    void PressEsc() {
        engine.input().SetKey(SDLK_ESCAPE, true);
        engine.Frame();
        engine.input().SetKey(SDLK_ESCAPE, false);
        engine.Frame();
    }
    // "field.BT_X" for the one screen whose operation was called, "" for none.
    std::string Called() {
        // Asks all the screens, not just the expected one. If two had acted, the text would hold
        // both, such as "mainMenu.BT_Quit,quitMenu.BT_Cancel", and the comparison would fail.
        std::string out;
        for (const char* field : kScreens)
            if (!Screen(field).called.empty())
                out += (out.empty() ? "" : ",") + std::string(field) + "." + Screen(field).called;
        return out;
    }

    // Declared before the engine, so it is constructed first and destroyed last and covers the
    // engine's whole life.
    wk::Log::Quiet quiet;
    wk::Engine engine;
};

TEST_F(BackKeyTest, ActsOnTheTopmostScreenTheWayItsOwnButtonDoes) {
    // Where a case shows several screens, the ones underneath must stay silent: with mainMenu,
    // creditsMenu and debugMenu shown, only debugMenu may act.
    const struct {
        std::set<std::string> shown;
        const char* expected;
    } cases[] = {
        {{"mainMenu"}, "mainMenu.BT_Quit"},
        {{"mainMenu", "quitMenu"}, "quitMenu.BT_Cancel"},
        {{"mainMenu", "settingsMenu"}, "settingsMenu.BT_Close"},
        {{"mainMenu", "creditsMenu", "debugMenu"}, "debugMenu.BT_Close"},
        {{"mainMenu", "rateMenu"}, "rateMenu.BT_Close"},
        {{"mainMenu", "awardsMenu"}, "awardsMenu.BT_Close"},
        {{"gameMenu", "rateMenu"}, "rateMenu.BT_Close"},
        {{"gameMenu", "skipMenu"}, "skipMenu.BT_Close"},
        {{"gameMenu"}, "gameMenu.BT_Pause"},
        {{"gameMenu", "pauseMenu"}, "pauseMenu.BT_UnPause"},
        {{"gameMenu", "winMenu"}, "winMenu.BT_Menu"},
        {{"stageMenu"}, "stageMenu.BT_Back"},
        {{"level3Menu"}, "level3Menu.BT_Back"},
        // The consent screen wants its answer; the ad cover is not the player's to dismiss.
        {{"mainMenu", "gdprMenu"}, ""},
        {{"gameMenu", "halfShutter"}, ""},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (auto& s : c.shown) shown += s + " ";
        SCOPED_TRACE(shown);
        ShowOnly(c.shown);
        PressEsc();
        EXPECT_EQ(Called(), c.expected);
    }
}

TEST_F(BackKeyTest, DoesNothingWhileTheShutterCoversTheScreen) {
    ShowOnly({"gameMenu"});
    // The fixture switched the shutter off. With gameMenu shown, Esc would otherwise call
    // BT_Pause, as the table above expects, so the shutter is the one thing that can hold the call
    // back.
    Shutter().Show(nullptr, 0);
    PressEsc();
    EXPECT_EQ(Called(), "");
}

TEST_F(BackKeyTest, PressesTheScreensButtonOfThatNameWhenItHasOne) {
    // A Button child goes first: its press plays the click and calls what the button is bound to.
    wk::GameObject& main = Screen("mainMenu").gameObject();
    // The child carries the name of the operation Esc would call on this screen. Its listener
    // opens quitMenu and doesn't call the screen's BT_Quit, so the two routes can be told apart.
    wk::GameObject& button = engine.CreateObject("BT_Quit", &main);
    button.AddComponent<wk::Button>()->onClick.AddListener([&] { Screen("quitMenu").Show(); });
    // Also hides quitMenu, so finding it on the scene afterwards is the work of the press.
    ShowOnly({"mainMenu"});
    PressEsc();
    // Empty because the button's listener ran in place of the screen's own BT_Quit.
    EXPECT_EQ(Called(), "");
    EXPECT_TRUE(Screen("quitMenu").onScene);
}

}  // namespace

WK_COMPONENT(RecordingScreen)
