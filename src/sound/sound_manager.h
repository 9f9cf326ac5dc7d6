#pragma once
// The game's one audio controller. Lives on an object of the main scene that survives scene
// loads; owns the music player (child object "Music") and the short-lived effect objects of the
// three channels, routes each to its mixer group and sweeps finished effects every frame. Music
// and effects mute separately; the switches persist as "music" and "sfx" and act through the
// mixer's exposed volumes "VolumeMusic" and "VolumeSFX".
//
// Scene settings (all optional):
//   {"type": "SoundManager",
//    "sounds": ["music", "button_1", ...],        // clip table; default: every clip the game plays
//    "musicGroup": "Music", "sfxGroup": "Effects", // "VolumeMusic" / "VolumeSFX" act on these
//    "fxGroup1": "Effects1", "fxGroup2": "Effects2", "uiFxGroup": "Interface",
//    "playMusicOnStart": false, "deleayPlayMusicOnStart": 0, "startMusic": "music"}
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/core/handle.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "sound/sound_fx_channel.h"

struct SoundPosition {
    float x = 0, y = 0, z = 0;
};

class SoundManager : public wk::Component {
  public:
    // The switches in the engine's preference store: 1 muted, 0 on.
    static constexpr const char* kMusicKey = "music";
    static constexpr const char* kSfxKey = "sfx";
    static constexpr const char* kVolumeMusic = "VolumeMusic";
    static constexpr const char* kVolumeSFX = "VolumeSFX";
    static constexpr float kMutedDb = -80;

    // The clips the game's code asks for by name.
    static const std::vector<std::string>& GameClipNames();

    // --- settings
    std::vector<std::string> sounds = GameClipNames();
    std::string musicGroup = "Music";
    std::string sfxGroup = "Effects";  // parent of every effect group
    std::string fxGroup1 = "Effects1";
    std::string fxGroup2 = "Effects2";
    std::string uiFxGroup = "Interface";
    bool playMusicOnStart = false;
    int deleayPlayMusicOnStart = 0;
    std::string startMusic = "music";

    // --- state
    static inline thread_local wk::Handle<SoundManager> instance;
    bool musicMute = false;
    bool sfxMute = false;
    wk::Handle<wk::AudioSource> musicAudioOut;
    std::vector<wk::Handle<wk::GameObject>> soundClips_ch1;
    std::vector<wk::Handle<wk::GameObject>> soundClips_ch2;
    std::vector<wk::Handle<wk::GameObject>> soundClips_ch3;

    static void Describe(wk::TypeBuilder<SoundManager>& t);
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // First clip of `sounds` with exactly this name; empty when none (or its file is missing).
    wk::AudioClip GetClip(const std::string& name);

    void PlayMusic(const std::string& music, bool loop);
    void StopMusic();
    void PlayFX(const std::string& clip, SoundFXChannel channel, bool loop, const std::string& ID,
                SoundPosition position, float volume);
    void StopFX(const std::string& ID);
    void StopAllFX();
    void ClearSounds();
    void Pause(bool value);
    void MuteMusic();
    void UnMuteMusic();
    void MuteSFX();
    void UnMuteSFX();
    void PlayOnStart();

    // Static entry points: silent no-ops while no manager exists, and while effects are muted.
    static void PlaySfx(const std::string& name, float v, const std::string& ID, bool loop,
                        int channel);
    static void PlaySfxAtPoint(const std::string& name, SoundPosition position, float volume);
    static void StopSfx(const std::string& ID);
    static void StopAllSfx();
    static void Click();

  private:
    void ApplyStoredSwitches();
    void Sweep();
    void RemoveMarked();
    std::vector<wk::Handle<wk::GameObject>>* Lists(int i);
    wk::AudioSystem& Audio();

    wk::AudioSystem::SweepId sweep_ = 0;
};
