#pragma once
// What spikes and electric barriers share: a state (on = dangerous) shown by the animation
// "state" (1 on, 0 off) with a sound, a schedule run in a loop from the scene's start, and the
// killing colliders, which exist only while the hazard is on.
//
// The killing colliders are those in the hazard's object and below it that sit on an object
// carrying the hazard's tag ("spyke", "electricity"), or below such an object. Anything else
// (a base to stand on) stays solid whatever the state.
#include <string>
#include <vector>

#include "level/hazards/timer_element.h"
#include "level/mechanisms/play_support.h"
#include "platform/anim/animator.h"
#include "platform/core/registry.h"

class TimedHazard : public wk::Component {
  public:
    bool isEnabled = true;
    std::vector<TimerElementMap::TimerElementEntry> timers;
    wk::Handle<wk::Animator> ani;  // setting; the object's own animator when not given

    template <class T>
    static void DescribeHazard(wk::TypeBuilder<T>& t) {
        t.Setting("isEnabled", &TimedHazard::isEnabled)
            .Setting("timers", &TimedHazard::timers)
            .Setting("ani", &TimedHazard::ani)
            .Op("ChangeState", &TimedHazard::ChangeState)
            .Order(kAfterAnimators);
    }

    // Shows isEnabled: animation "state", killing colliders and the switching sound.
    void ChangeState();

    void Awake() override;
    void Start() override { StartRoutine(cLoop()); }

  protected:
    virtual const char* Tag() const = 0;
    virtual const char* SoundOn() const = 0;
    virtual const char* SoundOff() const = 0;
    // Whether an entry coming up now is acted on; a refused entry is skipped without waiting.
    virtual bool EntryAllowed() const { return true; }

  private:
    wk::Routine cLoop();
    void Show();
};

// Sets every collider of `root`'s tree that sits on (or below) an object tagged `tag`.
void SetTaggedColliders(wk::GameObject& root, const std::string& tag, bool enabled);
