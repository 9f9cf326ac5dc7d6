/*
 * Shows, fades and hides tutorial hints by polling the level controller every frame. Tutorial
 * starts one fade at the first tap, while TutorialChecker compares its own number with the
 * controller's.
 */
#include "level/tutorial.h"

#include <algorithm>

#include "level/universe.h"
#include "platform/render/sprite_renderer.h"

void Tutorial::Update() {
    Universe* u = Universe::instance.get();
    if (!done && u && u->firstTap) {
        // Set before the routine starts, so later frames cannot start a second fade.
        done = true;
        StartRoutine(Remove());
    }
}

wk::Routine Tutorial::Remove() {
    // With the default 10 steps of 0.05 s the fade lasts about half a second.
    while (countOfSteps > 0) {
        --countOfSteps;
        for (auto& s : sprites) {
            if (!s) continue;
            for (auto* r : s->GetComponents<wk::SpriteRenderer>())
                r->alpha = std::max(0.f, r->alpha - 0.1f);  // the colour stays as it is
        }
        co_await wk::WaitSeconds(0.05);
    }
}

void TutorialChecker::Update() {
    Universe* u = Universe::instance.get();
    if (!tutorial || !u) return;
    if (tutorialQue == u->tutorialQue && !tutorialShown) {
        tutorialShown = true;
        if (auto* ani = tutorial->GetComponent<wk::Animator>()) ani->SetState(0);
    }
    if (u->tutorialQue > tutorialQue) {
        tutorial->SetActive(false);
        // Also blocks the branch above from running if the numbers match later.
        tutorialShown = true;
    }
}

void TutorialChecker::OnTap() {
    if (tutorial && tutorialShown) tutorial->SetActive(false);
}

void TutorialHand::NextState() {
    if (animator) animator->SetState(animator->GetState() + 1);
}

WK_COMPONENT(Tutorial)
WK_COMPONENT(TutorialChecker)
WK_COMPONENT(TutorialHand)
