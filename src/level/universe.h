#pragma once
// The level controller: one per level scene, on the level's camera object. The level's objects
// write the outcome flags here (won, lost, coffee, first tap) and read whether taps count; once
// per frame the controller turns the flags into the level's single outcome.
#include <optional>

#include "level/level_framing.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"

class Universe : public wk::Component {
  public:
    // The live controller of the level on this thread's engine.
    static thread_local wk::Handle<Universe> instance;

    bool isWin = false;
    bool isLose = false;
    bool canTap = false;
    int currTimer = 0;  // seconds left on the countdown
    bool firstTap = false;
    bool isCollectedCoffee = false;
    int tutorialQue = 0;  // setting: the tutorial hint this level shows
    bool timerStop = false;

    static void Describe(wk::TypeBuilder<Universe>& t) {
        t.Setting("tutorialQue", &Universe::tutorialQue)
            .Op("StartTimer", &Universe::StartTimer)
            .Order(-100);  // created before every other level object
    }

    // Starts the countdown, if the level has one. Called by the first counting tap.
    void StartTimer();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override { ticking_ = false; }  // its routines stop with it
    // The share of the view's height that the interface covers at the top: the in-level bar
    // inside the game, and the banner while one shows.
    float CoveredTop() const;

  private:
    wk::Routine TimerTick();
    void Restart();
    void Autorate();
    // Sizes and centres the camera on the level's bounds for the current output size.
    void Frame();

    std::optional<LevelBounds> bounds_;  // of the drawn level, taken at start
    float baseSize_ = 5;                 // the camera size the level asks for, coefficient added
    int framedWidth_ = 0, framedHeight_ = 0;

    bool stateDone = false;
    bool ticking_ = false;
};
