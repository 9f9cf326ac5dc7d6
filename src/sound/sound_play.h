#pragma once
// Lets animation events and buttons fire named effects (channel First, ID "sound", volume 1).
//
// Scene settings: {"type": "SoundPlay", "soundName": "fan_on", "playOnAwake": false, "loop": false}
// Operations: PlaySound(name), PlaySoundRnd(name), PlaySoundRnd2(name).
#include <string>

#include "platform/core/registry.h"

class SoundPlay : public wk::Component {
  public:
    std::string soundName;
    bool playOnAwake = false;
    bool loop = false;

    static void Describe(wk::TypeBuilder<SoundPlay>& t);
    void Start() override;

    // `soundName` when name is empty.
    void PlaySound(const std::string& name);
    // name + 1, 2 or 3, about a third each.
    void PlaySoundRnd(const std::string& name);
    // name + 1, 3, 4, 5 or 6 (never 2), 6 being the most frequent.
    void PlaySoundRnd2(const std::string& name);

    // The suffix for a draw r in 0..99.
    static int RndSuffix(int r);
    static int Rnd2Suffix(int r);

  private:
    void Play(const std::string& clip, bool looping);
};
