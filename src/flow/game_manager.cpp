#include "flow/game_manager.h"

#include "flow/device_layout.h"
#include "flow/progress.h"
#include "level/universe.h"
#include "menus/menu_manager.h"
#include "menus/swipe_menu.h"
#include "menus/win_menu.h"
#include "platform/core/engine.h"
#include "platform/core/event.h"
#include "platform/core/log.h"
#include "platform/device/device.h"
#include "sound/sound_manager.h"

namespace {

constexpr int kLastLevel = 30;          // of a stage
constexpr int kFirstPlateLast = 15;     // levels 1-15 sit on the first plate of a selection
constexpr double kUnloadPoll = 0.1;     // seconds of real time
constexpr float kUncoverDelay = 0.03f;  // seconds of real time before the fade-out starts
constexpr double kBackAfterExit = 1.0;  // seconds of game time
constexpr double kPageAfterBack = 1.2;  // seconds of game time

MenuManager* Menus() {
    return MenuManager::instance.get();
}

Shutter* TheShutter() {
    MenuManager* m = Menus();
    return m ? m->shutter.get() : nullptr;
}

void ClearSounds() {
    if (SoundManager* s = SoundManager::instance.get()) s->ClearSounds();
}

}  // namespace

void GameManager::Describe(wk::TypeBuilder<GameManager>& t) {
    // Created before the rest of the main scene: the progress store is ready for every screen.
    t.Order(-80)
        .Setting("countRestartsBeforeShowSkip", &GameManager::countRestartsBeforeShowSkip)
        .Setting("starsForOpenStage", &GameManager::starsForOpenStage)
        .Setting("debugMode", &GameManager::debugMode)
        .Setting("debugTablet", &GameManager::debugTablet)
        .Setting("mainCanvas", &GameManager::mainCanvas)
        .Setting("version", &GameManager::sceneVersion)
        .Op("LoadLevel", &GameManager::LoadLevel)
        .Op("Load", &GameManager::Load)
        .Op("ads_Restart", &GameManager::ads_Restart)
        .Op("ads_Next", &GameManager::ads_Next)
        .Op("ads_Exit", &GameManager::ads_Exit)
        .Op("t_RestartLevel", &GameManager::t_RestartLevel)
        .Op("t_NextLevel", &GameManager::t_NextLevel)
        .Op("t_ExitToNextStage", &GameManager::t_ExitToNextStage)
        .Op("t_ExitLevel", &GameManager::t_ExitLevel)
        .Op("RestartLevel", &GameManager::RestartLevel)
        .Op("NextLevel", &GameManager::NextLevel)
        .Op("ExitLevel", &GameManager::ExitLevel)
        .Op("SkipLevel", &GameManager::SkipLevel)
        .Op("SkipLevel_false", &GameManager::SkipLevel_false)
        .Op("OneMoreStar", &GameManager::OneMoreStar)
        .Op("NoVideo", &GameManager::NoVideo);
}

void GameManager::Awake() {
    timeScale = static_cast<float>(engine().time().timeScale);
    if (version.empty()) version = sceneVersion;
    instance = this;
    DetectDevice();
    engine().DontDestroyOnLoad(gameObject());
    Progress::debugModeSource = [] {
        GameManager* g = instance.get();
        return g && g->debugMode;
    };
    Progress::Init();
}

float GameManager::DeviceDiagonalSizeInInches() {
    const wk::Device& d = wk::Device::ThisThread();
    return DiagonalInches(d.ScreenWidth(), d.ScreenHeight(), d.Dpi());
}

void GameManager::DetectDevice() {
    DeviceLayout layout =
        DeviceLayoutFor(wk::Device::GetPlatform(), DeviceDiagonalSizeInInches(), debugTablet);
    tabletCoefWidth = layout.width;
    tabletCoefCamera = layout.cameraCoef;
    if (wk::Canvas* canvas = mainCanvas.get())
        canvas->SetReferenceResolution(layout.width, canvas->referenceHeight());
}

std::string GameManager::LevelSceneName(int stage, int level) {
    return "Level_" + std::to_string(stage) + "_" + std::to_string(level);
}

void GameManager::LoadLevel(int level) {
    currentLevel = level;
    inLevel = true;
    Load();
}

void GameManager::Load() {
    // The level's own controller takes over the menus and uncovers the shutter when it starts.
    try {
        engine().LoadScene(CurrentLevelScene(), wk::LoadMode::Additive);
    } catch (const wk::LoadError& e) {
        wk::Log::Write(std::string("Level load failed: ") + e.what());
        // Back to the level selection rather than a covered screen.
        t_ExitLevel();
        if (Shutter* s = TheShutter()) s->Hide(0, nullptr, 0);
    }
}

// ------------------------------------------------------------------ after-ad entries

void GameManager::Cover(void (GameManager::*transition)()) {
    wk::Handle<GameManager> self(this);
    auto run = [self, transition] {
        if (GameManager* g = self.get()) (g->*transition)();
    };
    if (Shutter* s = TheShutter())
        s->Show(run, 0);
    else
        run();
}

void GameManager::ads_Restart() {
    Cover(&GameManager::t_RestartLevel);
}

void GameManager::ads_Next() {
    Cover(currentLevel == kLastLevel ? &GameManager::t_ExitToNextStage : &GameManager::t_NextLevel);
}

void GameManager::ads_Exit() {
    Cover(&GameManager::t_ExitLevel);
}

// ------------------------------------------------------------------ transitions

void GameManager::t_RestartLevel() {
    if (MenuManager* m = Menus()) {
        MenuManager::Hide(m->winMenu);  // sets the game-time scale back to 1
        MenuManager::Hide(m->pauseMenu);
        MenuManager::Show(m->gameMenu);
    }
    RestartLevel();
    ++countOfRestarts;
}

void GameManager::t_NextLevel() {
    if (MenuManager* m = Menus()) {
        MenuManager::Hide(m->winMenu);
        MenuManager::Hide(m->pauseMenu);
        MenuManager::Show(m->gameMenu);
    }
    NextLevel();
    countOfRestarts = 0;
}

void GameManager::t_ExitLevel() {
    MenuManager* m = Menus();
    if (m) {
        MenuManager::Hide(m->winMenu);
        MenuManager::Hide(m->pauseMenu);
    }
    if (SoundManager* s = SoundManager::instance.get()) s->PlayMusic("music", false);
    ExitLevel();
    if (m) {
        // Showing the level selection uncovers the shutter.
        wk::Handle<Menu> levels = m->LevelsMenuOf(currentStage);
        MenuManager::Show(levels);
        if (Menu* menu = levels.get())
            if (auto* pager = menu->gameObject().GetComponent<SwipeMenu>())
                pager->MoveToPlate(currentLevel > kFirstPlateLast ? 1 : 0);
        MenuManager::Hide(m->gameMenu);
    }
    engine().time().timeScale = 1;
    countOfRestarts = 0;
}

void GameManager::t_ExitToNextStage() {
    StartRoutine(c_t_ExitToNextStage());
}

wk::Routine GameManager::c_t_ExitToNextStage() {
    t_ExitLevel();
    co_await wk::WaitSeconds(kBackAfterExit);
    // The level selection's back button: the shutter comes in and the stage selection replaces it.
    if (MenuManager* m = Menus())
        if (Menu* levels = m->LevelsMenuOf(currentStage).get())
            wk::CallOperation(levels->gameObject(), "BT_Back");
    co_await wk::WaitSeconds(kPageAfterBack);
    // One plate right brings the next stage into view; after the last stage it only settles.
    if (MenuManager* m = Menus())
        if (Menu* stages = m->stageMenu.get())
            if (auto* pager = stages->gameObject().GetComponent<SwipeMenu>();
                pager && pager->canClickButton)
                pager->MoveRight();
}

// ------------------------------------------------------------------ scene work

void GameManager::RestartLevel() {
    ClearSounds();
    StartRoutine(CheckIfUnloaded(engine().UnloadSceneAsync(CurrentLevelScene())));
}

void GameManager::NextLevel() {
    ClearSounds();
    auto op = engine().UnloadSceneAsync(CurrentLevelScene());
    ++currentLevel;  // after the unload has been asked for by the old name
    StartRoutine(CheckIfUnloaded(op));
}

void GameManager::ExitLevel() {
    ClearSounds();
    if (!inLevel) return;
    inLevel = false;
    engine().UnloadSceneAsync(CurrentLevelScene());  // nothing waits for it
}

wk::Routine GameManager::CheckIfUnloaded(wk::AsyncOpPtr op) {
    do {
        co_await wk::WaitRealSeconds(kUnloadPoll);
    } while (op && !op->Done());
    wk::Handle<GameManager> self(this);
    auto load = [self] {
        if (GameManager* g = self.get()) g->Load();
    };
    if (Shutter* s = TheShutter())
        s->Hide(kUncoverDelay, load, 0);
    else
        load();
}

// ------------------------------------------------------------------ rewards and skips

void GameManager::SkipLevel() {
    if (Universe* u = Universe::instance.get()) u->canTap = false;
    // A pass with no stars: the win screen saves it and opens the next level.
    if (WinMenu* win = WinMenu::Current()) {
        win->isStar1 = win->isStar2 = win->isStar3 = false;
        win->Show();
    }
}

void GameManager::SkipLevel_false() {
    if (Universe* u = Universe::instance.get()) u->canTap = true;
}

void GameManager::OneMoreStar() {
    if (MenuManager* m = Menus())
        if (Menu* win = m->winMenu.get()) wk::CallOperation(win->gameObject(), "GetOneMoreStar");
}

void GameManager::NoVideo() {
    if (MenuManager* m = Menus()) MenuManager::Show(m->informMenu);
}

WK_COMPONENT(GameManager)
