#pragma once
// The one lasting controller of the game flow. Lives in the main scene, survives scene loads,
// owns the current stage and level, loads and unloads the level scenes ("Level_<stage>_<level>",
// additively on top of the main scene) and runs the transitions between menus and levels, each
// behind the shutter: the shutter fades in, the transition (t_…) runs while the screen is
// covered, and the level or screen shown next uncovers it.
//
// It also classifies the device once at start (phone or tablet) and publishes the two layout
// coefficients that follow, and it is the target of the ads manager's after-ad events:
// ads_Next, ads_Restart and ads_Exit are what happens when no advertisement is shown.
//
//   {"type": "GameManager", "countRestartsBeforeShowSkip": 3, "starsForOpenStage": [0, 60, ...],
//    "debugMode": false, "debugTablet": false, "mainCanvas": "Canvas"}
//
// The version the version label shows is the build's. An older scene's "version" still loads,
// and stands in only for a build that carries none.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/async_op.h"
#include "platform/core/build_version.h"
#include "platform/core/handle.h"
#include "platform/core/registry.h"
#include "platform/ui/canvas.h"

class GameManager : public wk::Component {
  public:
    static inline thread_local wk::Handle<GameManager> instance;

    int currentStage = 1;
    int currentLevel = 0;
    bool inLevel = false;
    int countOfRestarts = 0;  // restarts of the current level since it was entered
    int countRestartsBeforeShowSkip = 3;
    std::vector<int> starsForOpenStage;  // threshold of each stage, index stage − 1
    bool debugMode = false;              // every start opens all levels
    bool debugTablet = false;            // a phone gets the tablet layout
    float tabletCoefCamera = -2;
    float tabletCoefWidth = 900;
    wk::Handle<wk::Canvas> mainCanvas;
    float timeScale = 1;  // found at creation, restored after every advertisement
    std::string version = wk::BuildVersion();
    std::string sceneVersion;  // the scene's "version": used only when the build has none

    static void Describe(wk::TypeBuilder<GameManager>& t);
    void Awake() override;
    void Start() override { currentStage = 1; }

    static float DeviceDiagonalSizeInInches();
    void DetectDevice();

    // "Level_" + stage + "_" + level.
    static std::string LevelSceneName(int stage, int level);
    std::string CurrentLevelScene() const { return LevelSceneName(currentStage, currentLevel); }

    void LoadLevel(int level);
    // Loads the level scene of (currentStage, currentLevel) additively, at once.
    void Load();

    // --- the after-ad entries
    void ads_Restart();
    void ads_Next();
    void ads_Exit();

    // --- the transitions, run while the shutter covers the screen
    void t_RestartLevel();
    void t_NextLevel();
    void t_ExitToNextStage();
    void t_ExitLevel();

    void RestartLevel();
    void NextLevel();
    void ExitLevel();

    void SkipLevel();
    void SkipLevel_false();
    void OneMoreStar();
    void NoVideo();

    // Polls a level unload every 0.1 s of real time; once it has finished, uncovers the shutter
    // with Load as its before-completion, so the next level loads at once.
    wk::Routine CheckIfUnloaded(wk::AsyncOpPtr op);

  private:
    wk::Routine c_t_ExitToNextStage();
    // Fades the shutter in and runs `transition` once it covers the screen.
    void Cover(void (GameManager::*transition)());
    void Unload();
};
