#pragma once
// The level's countdown length, and its in-scene display when the level runs on its own (inside
// the game the in-level bar shows it). At most one per level.
//
// Animation "state" of the display: 4, 3, 2, 1 as it shows 3, 2, 1, 0.
#include "platform/anim/animator.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/ui/text.h"

// Seconds on the countdown: the level's own `timer`, plus 2 on levels 1-15 and 1 on later ones
// inside the game, plus 2 for each of the remote flags ab1 and ab2.
int CountdownLength(int timer, bool insideGame, int currentLevel, bool ab1, bool ab2);

class LevelTimer : public wk::Component {
  public:
    int timer = 0;  // base length in seconds
    wk::Handle<wk::Text> text;
    wk::Handle<wk::Animator> ani;

    static void Describe(wk::TypeBuilder<LevelTimer>& t) { t.Setting("timer", &LevelTimer::timer); }

    void Awake() override;
    void Update() override;
};
