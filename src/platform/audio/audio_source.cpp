/*
 * Plays one clip at a time through a single backend voice. System() finds the audio system on
 * first use and registers the source; Play then swaps the old voice for a new one, while Stop,
 * Pause and UnPause act on the voice held. Volume and output changes reach a held voice through
 * ApplyGain. After a detach or destruction the source has no system, and playback calls do nothing
 * to the backend.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>

#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"

namespace wk {

void AudioSource::Describe(TypeBuilder<AudioSource>& t) {
    t.Setting("clip", &AudioSource::clipName_)
        .Setting("loop", &AudioSource::loop_)
        .Setting("volume", &AudioSource::volume_)
        .Setting("output", &AudioSource::output_)
        .Setting("playOnAwake", &AudioSource::playOnAwake_)
        .Op("Play", &AudioSource::Play)
        .Op("Stop", &AudioSource::Stop)
        .Op("Pause", &AudioSource::Pause)
        .Op("UnPause", &AudioSource::UnPause);
}

AudioSystem* AudioSource::System() {
    // `detached_` makes the detach final: without it the next call would look the service up and
    // register again.
    if (!system_ && !detached_) {
        system_ = &engine().Service<AudioSystem>();
        system_->Register(*this);
    }
    return system_;
}

void AudioSource::DetachSystem() {
    system_ = nullptr;
    detached_ = true;
    voice_ = 0;
}

void AudioSource::Awake() {
    // Settings write the field directly, past the clamp in SetVolume.
    volume_ = std::clamp(volume_, 0.f, 1.f);
    AudioSystem* audio = System();
    // A clip already given by SetClip wins over the named one.
    if (!clipName_.empty() && audio && !clip_) clip_ = audio->LoadClip(clipName_);
    // Passes the current name back in to have an unknown group reported.
    SetOutput(output_);
}

void AudioSource::OnEnable() {
    if (playOnAwake_) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    if (system_) {
        // The voice goes first, while the system pointer is still there to reach the backend.
        if (voice_) system_->backend().Release(voice_);
        system_->Unregister(*this);
    }
    voice_ = 0;
    system_ = nullptr;
    detached_ = true;
}

void AudioSource::SetClip(AudioClip clip) {
    // Setting the same clip again leaves it playing.
    if (clip == clip_) return;
    Stop();
    clip_ = std::move(clip);
    clipName_ = clip_.name();
}

void AudioSource::SetVolume(float v) {
    volume_ = std::clamp(v, 0.f, 1.f);
    ApplyGain();
}

void AudioSource::SetOutput(const std::string& group) {
    AudioSystem* audio = System();
    if (audio && !audio->mixer().HasGroup(group)) audio->ReportMissingGroup(group);
    output_ = group;
    ApplyGain();
}

std::string AudioSource::GroupName() const {
    // An unknown group plays through Master, but `output_` keeps its name, so the group counts
    // once it exists.
    return system_ && system_->mixer().HasGroup(output_) ? output_ : "Master";
}

float AudioSource::EffectiveGain() const {
    // Volume 0.5 into a group at -20 dB gives 0.5 * 0.1 = 0.05.
    return system_ ? volume_ * system_->mixer().GroupGain(GroupName()) : volume_;
}

void AudioSource::ApplyGain() {
    if (system_ && voice_) system_->backend().SetGain(voice_, EffectiveGain());
}

void AudioSource::Play() {
    AudioSystem* audio = System();
    if (!audio) return;
    // Stop keeps the voice id, so a stopped voice is released here or in OnDestroy.
    if (voice_) audio->backend().Release(voice_);
    voice_ = 0;
    paused_ = false;
    if (!clip_) return;
    voice_ = audio->backend().Start(*clip_.data(), loop_, EffectiveGain());
}

void AudioSource::Stop() {
    if (system_ && voice_) system_->backend().Stop(voice_);
    // Cleared so that an UnPause after Stop does nothing.
    paused_ = false;
}

void AudioSource::Pause() {
    if (paused_) return;
    paused_ = true;
    if (system_ && voice_) system_->backend().Pause(voice_);
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    if (system_ && voice_) system_->backend().Resume(voice_);
}

bool AudioSource::isPlaying() const {
    return system_ && voice_ && !paused_ && system_->backend().IsPlaying(voice_);
}

}  // namespace wk

namespace wk {
WK_COMPONENT(AudioSource)
}  // namespace wk
