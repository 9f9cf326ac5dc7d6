/*
 * Works out the countdown length in Awake and publishes it as Universe's currTimer, which the
 * displays read. Inside the game the bar takes over and this object is switched off; on its own,
 * Update copies currTimer to the text each frame while the level is not won.
 */
#include "level/level_timer.h"

#include <string>

#include "flow/game_manager.h"
#include "level/level_context.h"
#include "level/universe.h"
#include "menus/game_menu.h"
#include "services/firebase_manager.h"

// A base of 10 on level 7 with ab1 set gives 10 + 2 + 2 = 14 inside the game and 12 outside it.
int CountdownLength(int timer, bool insideGame, int currentLevel, bool ab1, bool ab2) {
    if (insideGame) timer += currentLevel < 16 ? 2 : 1;
    if (ab1) timer += 2;
    if (ab2) timer += 2;
    return timer;
}

void LevelTimer::Awake() {
    ani = gameObject().GetComponent<wk::Animator>();
    text = gameObject().GetComponentInChildren<wk::Text>();
    // The remote experiment flags; without the remote configuration both count as false.
    const FirebaseManager* remote = FirebaseManager::instance.get();
    const bool ab1 = remote && remote->ab1, ab2 = remote && remote->ab2;
    int currentLevel = InsideGame() ? GameManager::instance->currentLevel : 0;
    // The field turns from base length into full length here, so running this twice would add the
    // bonuses twice.
    timer = CountdownLength(timer, InsideGame(), currentLevel, ab1, ab2);
    Universe* u = Universe::instance.get();
    if (!u) return;
    u->currTimer = timer;
    if (InsideGame()) {
        // The bar shows the countdown instead of the in-scene display.
        if (GameMenu* bar = GameMenu::Current()) {
            if (wk::GameObject* t = bar->timer.get()) t->SetActive(true);
            if (wk::Text* digits = bar->timerText.get())
                digits->SetText(std::to_string(u->currTimer));
        }
        gameObject().SetActive(false);
        return;
    }
    gameObject().SetActive(true);
    if (text) text->SetText(std::to_string(u->currTimer));
}

void LevelTimer::Update() {
    Universe* u = Universe::instance.get();
    if (InsideGame() || !u) return;
    if (text && ani) {
        // The warning animation follows what the display shows: "3" .. "0" give 4 .. 1.
        const std::string& shown = text->text;
        // The text is still the earlier one, as the refresh comes below; the length test keeps
        // "10" from matching on its first digit.
        if (shown.size() == 1 && shown[0] >= '0' && shown[0] <= '3')
            ani->SetState(shown[0] - '0' + 1);
    }
    if (!u->isWin && text) text->SetText(std::to_string(u->currTimer));
}

WK_COMPONENT(LevelTimer)
