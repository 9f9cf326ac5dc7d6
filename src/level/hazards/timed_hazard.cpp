/*
 * Runs a hazard's on/off schedule and keeps its animation, sound and killing colliders in step
 * with isEnabled. Awake shows the starting state silently; Start then launches cLoop, which sets
 * isEnabled and calls ChangeState for each entry it accepts.
 */
#include "level/hazards/timed_hazard.h"

#include "level/level_context.h"
#include "platform/physics/collider.h"

namespace {
void SetColliders(wk::GameObject& obj, const std::string& tag, bool tagged, bool enabled) {
    // Once an ancestor matches, the flag stays true for the whole subtree; siblings outside it are
    // untouched.
    tagged = tagged || obj.tag == tag;
    if (tagged)
        for (auto* c : obj.GetComponents<wk::Collider>()) c->SetEnabled(enabled);
    for (auto& child : obj.children()) SetColliders(*child, tag, tagged, enabled);
}
}  // namespace

void SetTaggedColliders(wk::GameObject& root, const std::string& tag, bool enabled) {
    SetColliders(root, tag, false, enabled);
}

void TimedHazard::Awake() {
    if (!ani) ani = gameObject().GetComponent<wk::Animator>();
    Show();  // no sound at creation
}

void TimedHazard::Show() {
    if (wk::Animator* a = ani.get()) a->SetState(isEnabled ? 1 : 0);
    SetTaggedColliders(gameObject(), Tag(), isEnabled);
}

void TimedHazard::ChangeState() {
    Show();
    PlayLevelSfx(isEnabled ? SoundOn() : SoundOff());
}

wk::Routine TimedHazard::cLoop() {
    for (;;) {
        // Every pass waits one step, so an empty or fully refused schedule still yields instead of
        // spinning.
        co_await wk::NextFixedStep();
        // By index: the schedule may be replaced while the routine waits.
        for (std::size_t i = 0; i < timers.size(); ++i) {
            const TimerElementMap::TimerElementEntry entry = timers[i];
            if (!EntryAllowed()) continue;
            if (entry.timerType == TimerElementMap::Type::On)
                isEnabled = true;
            else if (entry.timerType == TimerElementMap::Type::Off)
                isEnabled = false;
            else
                continue;
            // Two On entries in a row play the sound twice.
            ChangeState();
            co_await wk::WaitSeconds(entry.time);
        }
    }
}
