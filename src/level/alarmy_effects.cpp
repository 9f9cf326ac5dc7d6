/*
 * The burst is reset by its own clip, while the fragments are pushed apart in Start and a routine
 * then reports the loss.
 */
#include "level/alarmy_effects.h"

#include "level/universe.h"
#include "platform/device/random.h"

void AlarmyFX::SetState() {
    if (auto* ani = gameObject().GetComponent<wk::Animator>()) ani->SetState(0);
}

void AlarmyPop::Start() {
    wk::Random& random = wk::Random::ThisThread();
    for (auto& part : parts) {
        int a = random.Range(-15, 15);  // -15..14
        int b = random.Range(-15, 15);
        // A force over the next physics step, at the centre of mass.
        if (wk::Body* body = part.get())
            body->AddForce({100.f * static_cast<float>(a), -100.f * static_cast<float>(b)});
    }
    StartRoutine(c_Lose());
}

wk::Routine AlarmyPop::c_Lose() {
    co_await wk::WaitSeconds(0.5);
    // Looked up after the wait, because the level may have gone in that half second.
    if (Universe* u = Universe::instance.get()) u->isLose = true;
}

WK_COMPONENT(AlarmyFX)
WK_COMPONENT(AlarmyPop)
