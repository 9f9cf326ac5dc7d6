#include "level/universe.h"

#include <SDL_keycode.h>

#include <algorithm>

#include "flow/game_manager.h"
#include "level/level_context.h"
#include "level/runner/outcome.h"
#include "menus/game_menu.h"
#include "menus/menu_manager.h"
#include "menus/win_menu.h"
#include "platform/core/event.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "services/ads_manager.h"
#include "services/firebase_manager.h"
#include "sound/sound_manager.h"

namespace {

// The part of the view's height the in-level bar covers inside the game.
constexpr float kBarShare = 0.12f;
// The interface's height when no canvas says otherwise.
constexpr float kReferenceHeight = 600;

}  // namespace

thread_local wk::Handle<Universe> Universe::instance;

void Universe::Awake() {
    if (auto* camera = gameObject().GetComponent<wk::Camera>()) {
        // Inside the game the main scene stays visible behind the level.
        camera->clear = InsideGame() ? wk::ClearMode::Depth : wk::ClearMode::Sky;
        camera->cullingMask.bits |= 1u << wk::kIgnoreRaycastLayer;
    }
    instance = this;
    // The banner covers the top of the window: the view moves up and widens by a unit (and
    // the framing keeps the level below the banner as well as the bar, see CoveredTop).
    if (AdsManager* ads = AdsManager::instance.get(); ads && ads->IsBannerShowed()) {
        gameObject().localPosition.y += 1;
        if (auto* camera = gameObject().GetComponent<wk::Camera>()) camera->size += 1;
    }
    if (!InsideGame()) {
        if (auto* camera = gameObject().GetComponent<wk::Camera>()) baseSize_ = camera->size;
        wk::Log::Write("CAN TAP");
        canTap = true;
        return;
    }
    if (auto* camera = gameObject().GetComponent<wk::Camera>()) {
        camera->size += GameManager::instance->tabletCoefCamera;
        baseSize_ = camera->size;
    }
    if (MenuManager* menus = MenuManager::instance.get()) {
        MenuManager::Hide(menus->pauseMenu);
        MenuManager::Hide(menus->winMenu);
        MenuManager::Show(menus->gameMenu);
    }
    // The level's coffee and countdown switch their indicators back on.
    if (GameMenu* bar = GameMenu::Current()) {
        if (wk::GameObject* item = bar->item.get()) item->SetActive(false);
        if (wk::GameObject* timer = bar->timer.get()) timer->SetActive(false);
    }
    if (FirebaseManager* analytics = FirebaseManager::instance.get()) {
        const GameManager& g = *GameManager::instance;
        analytics->StartLevel(LevelText(g.currentStage, g.currentLevel));
        if (g.currentStage == 1 && g.currentLevel == 1) analytics->TutorialStart();
    }
}

void Universe::Start() {
    // Every object of the level exists now.
    if (auto* camera = gameObject().GetComponent<wk::Camera>()) bounds_ = DrawnBounds(*camera);
    Frame();
    if (!InsideGame()) return;
    // The fade reveals the level.
    if (MenuManager* menus = MenuManager::instance.get())
        if (Shutter* shutter = menus->shutter.get()) shutter->Hide(0, nullptr, 0);
    InvokeFn([this] { Autorate(); }, 1.5);  // dropped with the level
}

void Universe::Autorate() {
    // The rating prompt decides by its own timer whether it shows.
    if (MenuManager* menus = MenuManager::instance.get())
        if (Menu* rate = menus->rateMenu.get()) wk::CallOperation(rate->gameObject(), "ShowAuto");
}

float Universe::CoveredTop() const {
    if (!InsideGame()) return 0;
    float share = kBarShare;
    const AdsManager* ads = AdsManager::instance.get();
    if (ads && ads->IsBannerShowed()) {
        // The banner's height is in the interface's units, which the canvas fits to the window
        // by its reference height.
        const wk::Canvas* canvas =
            GameManager::instance ? GameManager::instance->mainCanvas.get() : nullptr;
        const float reference = canvas ? canvas->referenceHeight() : kReferenceHeight;
        share += ads->GetBannerYSize() / std::max(1.f, reference);
    }
    return share;
}

void Universe::Frame() {
    auto* camera = gameObject().GetComponent<wk::Camera>();
    const wk::ScreenHooks& out = engine().screen();
    framedWidth_ = out.width;
    framedHeight_ = out.height;
    if (!camera || !bounds_ || out.height <= 0) return;
    LevelFraming f =
        FrameLevel(*bounds_, out.width / static_cast<float>(out.height), baseSize_, CoveredTop());
    camera->size = f.size;
    gameObject().SetPosition(f.center);
}

void Universe::StartTimer() {
    // Inside the game the bar's countdown indicator is shown only when the level has a
    // LevelTimer; on its own the countdown always runs.
    if (InsideGame()) {
        GameMenu* bar = GameMenu::Current();
        if (!bar || !bar->timer || !bar->timer->activeSelf()) return;
    }
    if (ticking_) return;  // one chain per level, even if called twice
    ticking_ = true;
    StartRoutine(TimerTick());
}

wk::Routine Universe::TimerTick() {
    for (;;) {
        co_await wk::WaitSeconds(1);
        if (currTimer <= 0) break;
        --currTimer;
        if (GameMenu* bar = InsideGame() ? GameMenu::Current() : nullptr) {
            // The bar's warning: "state" 4, 3, 2, 1 as the countdown reaches 3, 2, 1, 0.
            if (wk::GameObject* t = bar->timer.get())
                if (auto* a = t->GetComponent<wk::Animator>();
                    a && currTimer >= 0 && currTimer <= 3)
                    a->SetState(currTimer + 1);
            if (wk::Text* digits = bar->timerText.get()) digits->SetText(std::to_string(currTimer));
        }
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
    // A resized window is framed again, until the clock's win glide takes the camera over.
    const wk::ScreenHooks& out = engine().screen();
    if (!timerStop && (out.width != framedWidth_ || out.height != framedHeight_)) Frame();
    if (stateDone) return;
    if (isLose) {  // before the win: a loss wins a tie
        stateDone = true;
        ReportOutcome({LevelOutcome::Kind::Lose});
        if (InsideGame()) {
            GameManager& g = *GameManager::instance;
            if (FirebaseManager* analytics = FirebaseManager::instance.get())
                analytics->LoseLevel(LevelText(g.currentStage, g.currentLevel));
            g.ads_Restart();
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
            if (WinMenu* win = WinMenu::Current()) {
                win->isStar1 = true;
                win->isStar2 = won.coffee;
                win->isStar3 = won.timeLeft;
                win->Show();
            }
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
