#pragma once
// On every sound object of the sound manager (the music object and each effect object): the
// flags its per-frame sweep works from.
#include <string>

#include "platform/core/registry.h"

class SoundCell : public wk::Component {
  public:
    bool toRemove = false;  // the sweep destroys the object
    bool pause = false;     // held: the player is paused and the object is never swept
    bool stoped = false;    // stopped by StopFX / StopAllFX (informational)
    std::string ID = "sound";

    static void Describe(wk::TypeBuilder<SoundCell>& t) {
        t.Setting("toRemove", &SoundCell::toRemove)
            .Setting("pause", &SoundCell::pause)
            .Setting("stoped", &SoundCell::stoped)
            .Setting("ID", &SoundCell::ID);
    }
};
