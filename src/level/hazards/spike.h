#pragma once
// Spikes: out (deadly, "spyke" colliders present) or retracted, switched by their schedule from
// the scene's start, whether or not taps are allowed. "spike_on" / "spike_off" at each change.
//
// Animation "state": 1 out, 0 retracted.
#include "level/hazards/timed_hazard.h"

class Spike : public TimedHazard {
  public:
    static void Describe(wk::TypeBuilder<Spike>& t) { DescribeHazard(t); }

  protected:
    const char* Tag() const override { return "spyke"; }
    const char* SoundOn() const override { return "spike_on"; }
    const char* SoundOff() const override { return "spike_off"; }
};
