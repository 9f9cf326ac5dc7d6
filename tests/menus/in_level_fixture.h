#pragma once
// The shipped main scene with its real in-level screens, headless on the virtual clock, and
// levels of stage 1 written for the test: with or without a coffee and a countdown.
#include "flow/flow_fixture.h"
#include "flow/progress.h"
#include "menus/game_menu.h"
#include "menus/win_menu.h"
#include "platform/ui/button.h"

namespace inleveltest {

using flowtest::json;

// A level of the level camera, optionally a countdown of `timer` seconds and a coffee cup.
inline json TestLevel(bool coffee, int timer) {
    json objects = {{{"prefab", "LevelCamera"}}};
    if (timer > 0)
        objects.push_back(
            {{"prefab", "LevelTimer"}, {"overrides", {{"LevelTimer", {{"timer", timer}}}}}});
    if (coffee) objects.push_back({{"prefab", "Coffee"}, {"position", {3, 0}}});
    return {{"objects", objects}};
}

class InLevelTest : public flowtest::FlowTest {
  protected:
    // Starts the main scene (or leaves the level loaded) and enters level `level` of stage 1,
    // written from `doc`.
    Universe& Enter(int level, const json& doc = TestLevel(true, 5)) {
        if (!GameManager::instance) StartMain();
        if (Universe* old = Universe::instance.get()) {
            engine.UnloadScene(*old->gameObject().scene());
            if (WinMenu* win = WinMenu::Current()) win->Hide();
        }
        WriteScene(GameManager::LevelSceneName(1, level), doc);
        GameManager& gm = *GameManager::instance;
        gm.currentStage = 1;
        gm.LoadLevel(level);
        Run(0.1);
        return *Universe::instance;
    }
    // Wins the current level with these stars earned and lets the screen light them.
    WinMenu& Win(bool coffee, bool timeLeft) {
        Universe& u = *Universe::instance;
        u.isCollectedCoffee = coffee;
        u.currTimer = timeLeft ? 3 : 0;
        u.isWin = true;
        engine.Frame();
        Run(1.5);  // real time: game time is 0 on the win screen
        return *WinMenu::Current();
    }
    bool Press(const std::string& path) {
        wk::GameObject* o = engine.Find(path);
        EXPECT_TRUE(o) << path;
        auto* b = o ? o->GetComponent<wk::Button>() : nullptr;
        EXPECT_TRUE(b) << path;
        return b && b->Press();
    }
    static bool Lit(const wk::Handle<wk::Animator>& star) { return star && star->GetState() == 1; }
    static bool SlotShown(const wk::Handle<wk::Animator>& star) {
        return star && star->gameObject().activeSelf();
    }
    static std::array<int, 3> Saved(int level) {
        return {Progress::LoadLevel(1, level, "star1"), Progress::LoadLevel(1, level, "star2"),
                Progress::LoadLevel(1, level, "star3")};
    }
    GameMenu& Bar() { return *GameMenu::Current(); }
    double TimeScale() { return engine.time().timeScale; }
};

}  // namespace inleveltest
