#pragma once
// A player on a scene object: one clip, loop, volume (0..1) and the mixer group it outputs to.
// Its effective gain is volume × the group's gain. It plays on real time (game-time scale does
// not touch it); disabling or destroying it stops it.
//
// Scene settings: {"type": "AudioSource", "clip": "fan_on", "loop": false, "volume": 1,
//                  "output": "Effects1", "playOnAwake": false}
#include <string>

#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/registry.h"

namespace wk {

class AudioSystem;

class AudioSource final : public Component {
  public:
    static void Describe(TypeBuilder<AudioSource>& t);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    const AudioClip& clip() const { return clip_; }
    // A new clip stops the current one.
    void SetClip(AudioClip clip);
    bool loop() const { return loop_; }
    // Takes effect at the next Play.
    void SetLoop(bool on) { loop_ = on; }
    float volume() const { return volume_; }
    void SetVolume(float v);  // clamped to 0..1
    const std::string& output() const { return output_; }
    void SetOutput(const std::string& group);  // an unknown group plays through Master
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool on) { playOnAwake_ = on; }

    // From the start of the clip (nothing without a clip).
    void Play();
    void Stop();
    // Pause holds the position; UnPause continues from it. UnPause never restarts a stopped
    // or finished clip.
    void Pause();
    void UnPause();
    // Started, and not finished, stopped or paused.
    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    float EffectiveGain() const;

    // Used by AudioSystem.
    void ApplyGain();
    void DetachSystem();

  private:
    AudioSystem* System();
    std::string GroupName() const;

    std::string clipName_;
    bool loop_ = false;
    float volume_ = 1;
    std::string output_ = "Master";
    bool playOnAwake_ = false;

    AudioSystem* system_ = nullptr;
    bool detached_ = false;
    AudioClip clip_;
    VoiceId voice_ = 0;
    bool paused_ = false;
};

}  // namespace wk
