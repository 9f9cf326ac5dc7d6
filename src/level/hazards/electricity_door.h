#pragma once
// The electric barrier: live (deadly, "electricity" colliders present) or off, off by default.
// Its schedule moves on only while taps are allowed: an entry that comes up while they are
// blocked (the clock's opening, the pause menu, after a win or loss contact) is skipped without
// a change or a wait, so the barrier holds its state. "electricity_on" / "electricity_off".
//
// Animation "state": 1 live, 0 off.
#include "level/hazards/timed_hazard.h"

class Electricity_door : public TimedHazard {
  public:
    // The barrier's schedule entries: the same record as the spike's.
    struct TimerElementMap {
        using Type = ::TimerElementMap::Type;
        using TimerElementEntry = ::TimerElementMap::TimerElementEntry;
    };

    Electricity_door() { isEnabled = false; }

    static void Describe(wk::TypeBuilder<Electricity_door>& t) { DescribeHazard(t); }

  protected:
    const char* Tag() const override { return "electricity"; }
    const char* SoundOn() const override { return "electricity_on"; }
    const char* SoundOff() const override { return "electricity_off"; }
    bool EntryAllowed() const override;
};
