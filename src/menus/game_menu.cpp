/*
 * Runs the in-level bar: each frame it decides whether the skip button shows, and its buttons pass
 * the player's choice to the menu registry, the game manager or the ads manager. Leaving and
 * skipping go through the ads manager, whose later events finish the job.
 */
#include "menus/game_menu.h"

#include "flow/game_manager.h"
#include "level/level_context.h"
#include "menus/menu_manager.h"
#include "services/ads_manager.h"
#include "sound/sound_manager.h"

void GameMenu::Describe(wk::TypeBuilder<GameMenu>& t) {
    DescribeMenu(t);
    t.Setting("skipButton", &GameMenu::skipButton)
        .Setting("item", &GameMenu::item)
        .Setting("timer", &GameMenu::timer)
        .Setting("timerText", &GameMenu::timerText)
        .Op("BT_Pause", &GameMenu::BT_Pause)
        .Op("BT_Restart", &GameMenu::BT_Restart)
        .Op("BT_Menu", &GameMenu::BT_Menu)
        .Op("BT_Skip", &GameMenu::BT_Skip);
}

// The registry field is a plain Menu handle, so the cast yields null when another kind of screen
// is set there. Callers must check the result.
GameMenu* GameMenu::Current() {
    MenuManager* m = MenuManager::instance.get();
    return m ? dynamic_cast<GameMenu*>(m->gameMenu.get()) : nullptr;
}

bool GameMenu::SkipButtonShown(bool shownNow, int restarts, int restartsBeforeSkip,
                               bool videoReady) {
    // The restart count comes first: with a threshold of 3, two restarts hide the button even if a
    // video is ready. From the third on, a ready video shows it, and it then stays up when no
    // video is ready.
    if (restarts < restartsBeforeSkip) return false;
    return videoReady || shownNow;
}

void GameMenu::Update() {
    GameManager* g = GameManager::instance.get();
    wk::GameObject* skip = skipButton.get();
    if (!g || !skip) return;
    bool shown = SkipButtonShown(skip->activeSelf(), g->countOfRestarts,
                                 g->countRestartsBeforeShowSkip, RewardedVideoReady());
    // The active flag doubles as the memory of the previous frame's answer, so it is written only
    // on a change.
    if (shown != skip->activeSelf()) skip->SetActive(shown);
}

void GameMenu::BT_Pause() {
    SoundManager::Click();
    if (MenuManager* m = MenuManager::instance.get()) MenuManager::Show(m->pauseMenu);
}

void GameMenu::BT_Restart() {
    SoundManager::Click();
    if (GameManager* g = GameManager::instance.get()) g->ads_Restart();  // never an interstitial
}

void GameMenu::BT_Menu() {
    SoundManager::Click();
    // Exactly one path leaves the level. Calling ads_Exit here as well would run the exit twice,
    // so the direct call is kept for a game without an ads manager.
    if (AdsManager* ads = AdsManager::instance.get())
        ads->ShowInterstitial(StateAfterAd::Exit);  // its exit event calls ads_Exit
    else if (GameManager* g = GameManager::instance.get())
        g->ads_Exit();
}

void GameMenu::BT_Skip() {
    SoundManager::Click();
    // The reward calls GameManager::SkipLevel. Play is not paused: an unrewarded video returns
    // to the level.
    if (AdsManager* ads = AdsManager::instance.get()) ads->ShowRewardedVideo("skip");
}

WK_COMPONENT(GameMenu)
