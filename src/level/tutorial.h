#pragma once
// Tutorial hints of the first levels.
#include <vector>

#include "platform/anim/animator.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

// Hint pictures that fade away together at the level's first counting tap.
class Tutorial : public wk::Component {
  public:
    std::vector<wk::Handle<wk::GameObject>> sprites;  // objects with a SpriteRenderer
    bool done = false;                                // the fade has begun
    int countOfSteps = 10;                            // fade steps still to run, 0.1 alpha each

    static void Describe(wk::TypeBuilder<Tutorial>& t) {
        t.Setting("sprites", &Tutorial::sprites).Setting("countOfSteps", &Tutorial::countOfSteps);
    }

    void Update() override;

  private:
    wk::Routine Remove();
};

// Sits on a tappable level object: shows its hint when the level's hint number equals its own,
// hides it when the object is tapped, and hides lower-numbered hints for good.
class TutorialChecker : public wk::Component {
  public:
    wk::Handle<wk::GameObject> tutorial;  // the hint (with an animator)
    int tutorialQue = 0;
    bool tutorialShown = false;

    static void Describe(wk::TypeBuilder<TutorialChecker>& t) {
        t.Setting("tutorial", &TutorialChecker::tutorial)
            .Setting("tutorialQue", &TutorialChecker::tutorialQue);
    }

    void Update() override;
    void OnTap() override;
};

// The animated pointing hand: its clips step its own "state" forward.
class TutorialHand : public wk::Component {
  public:
    wk::Handle<wk::Animator> animator;
    wk::Handle<wk::GameObject> goal;  // a goal marker, hidden at creation

    static void Describe(wk::TypeBuilder<TutorialHand>& t) {
        t.Setting("animator", &TutorialHand::animator)
            .Setting("goal", &TutorialHand::goal)
            .Op("NextState", &TutorialHand::NextState);
    }

    void Awake() override {
        if (goal) goal->SetActive(false);
    }
    void NextState();  // animation event
};
