#include "level/universe.h"

#include <SDL_keycode.h>

#include "flow/game_manager.h"
#include "level/level_context.h"
#include "level/runner/outcome.h"
#include "menus/menu_manager.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "sound/sound_manager.h"

thread_local wk::Handle<Universe> Universe::instance;

void Universe::Awake() {
    if (auto* camera = gameObject().GetComponent<wk::Camera>()) {
        // Inside the game the main scene stays visible behind the level.
        camera->clear = InsideGame() ? wk::ClearMode::Depth : wk::ClearMode::Sky;
        camera->cullingMask.bits |= 1u << wk::kIgnoreRaycastLayer;
    }
    instance = this;
    // with the ads manager: if AdsManager::instance->IsBannerShowed(), the camera object moves up
    //   by 1 (y + 1) and the camera size grows by 1 (an absent ads manager shows no banner).
    if (!InsideGame()) {
        wk::Log::Write("CAN TAP");
        canTap = true;
        return;
    }
    if (auto* camera = gameObject().GetComponent<wk::Camera>())
        camera->size += GameManager::instance->tabletCoefCamera;
    if (MenuManager* menus = MenuManager::instance.get()) {
        MenuManager::Hide(menus->pauseMenu);
        MenuManager::Hide(menus->winMenu);
        MenuManager::Show(menus->gameMenu);
    }
    // inside the game, with the in-level bar:
    //   gameMenu->item->SetActive(false); gameMenu->timer->SetActive(false);
    // with the analytics:
    //   FirebaseManager::instance->StartLevel(LevelText(currentStage, currentLevel));
    //   stage 1 level 1: FirebaseManager::instance->TutorialStart();
}

void Universe::Start() {
    if (!InsideGame()) return;
    // The fade reveals the level.
    if (MenuManager* menus = MenuManager::instance.get())
        if (Shutter* shutter = menus->shutter.get()) shutter->Hide(0, nullptr, 0);
    // inside the game, with the rating prompt:
    //   Invoke("Autorate", 1.5);  // Autorate: MenuManager::instance->rateMenu->ShowAuto()
}

void Universe::StartTimer() {
    // Inside the game the bar's countdown indicator is shown only when the level has a
    // LevelTimer; on its own the countdown always runs.
    // inside the game: if (!GameMenu timer indicator active) return;
    if (ticking_) return;  // one chain per level, even if called twice
    ticking_ = true;
    StartRoutine(TimerTick());
}

wk::Routine Universe::TimerTick() {
    for (;;) {
        co_await wk::WaitSeconds(1);
        if (currTimer <= 0) break;
        --currTimer;
        // inside the game: bar countdown indicator animation "state" := 4, 3, 2, 1 at
        //   currTimer 3, 2, 1, 0; GameMenu timerText := currTimer.
        // Tested after the decrement: a tick already waiting at the win contact still counts.
        if (timerStop) break;
    }
    ticking_ = false;
}

void Universe::Update() {
    // Held: every frame while held. Pressed: a tap of the key shorter than a frame counts too.
    const wk::Input& in = engine().input();
    if (!InsideGame() && (in.KeyHeld(SDLK_r) || in.KeyPressed(SDLK_r))) {
        Restart();
        return;  // this controller is gone with its scene
    }
    if (stateDone) return;
    if (isLose) {  // before the win: a loss wins a tie
        stateDone = true;
        ReportOutcome({LevelOutcome::Kind::Lose});
        if (InsideGame()) {
            // with the analytics:
            //   FirebaseManager::instance->LoseLevel(LevelText(currentStage, currentLevel));
            GameManager::instance->ads_Restart();
        } else {
            Restart();
        }
        return;
    }
    if (isWin) {
        stateDone = true;
        // Star 1 for the win, star 2 for the coffee, star 3 for time left on the countdown.
        LevelOutcome won{LevelOutcome::Kind::Win, isCollectedCoffee, currTimer > 0};
        ReportOutcome(won);
        if (InsideGame()) {
            canTap = false;
            // inside the game: on MenuManager::instance->winMenu: isStar1 := true,
            //   isStar2 := won.coffee, isStar3 := won.timeLeft; then winMenu->Show().
        }
    }
}

void Universe::Restart() {
    if (SoundManager* sounds = SoundManager::instance.get()) sounds->ClearSounds();
    wk::Engine& e = engine();
    wk::Scene* scene = e.activeScene() ? e.activeScene() : gameObject().scene();
    if (!scene) return;
    std::string name = scene->name;
    try {
        e.LoadScene(name, wk::LoadMode::Single);
    } catch (const wk::LoadError& err) {
        // The level plays on rather than leaving an empty screen.
        wk::Log::Write(std::string("Restart failed: ") + err.what());
    }
}

WK_COMPONENT(Universe)
