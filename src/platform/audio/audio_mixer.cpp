/*
 * Keeps group volumes in decibels, each group naming its parent, and turns them into a linear gain
 * by multiplying up to the root. Direct volume changes and those through an exposed parameter both
 * go through SetGroupVolume, which clamps the value and has the audio system refresh its gains.
 */
#include "platform/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"

namespace wk {

AudioMixer::AudioMixer(Engine& engine) : engine_(engine) {
    // Put in directly, since AddGroup demands an existing parent. Its own parent name stays empty,
    // and AddGroup refuses empty names, so a walk up the tree stops here.
    groups_["Master"] = {};
    AddGroup("Music");
    AddGroup("Effects");
    AddGroup("Effects1", "Effects");
    AddGroup("Effects2", "Effects");
    AddGroup("Interface", "Effects");
}

float AudioMixer::DbToGain(float dB) {
    // The formula alone would give 0.0001 at -80 dB, not silence.
    if (dB <= kMinDb) return 0;
    // 20 dB gives 10, 0 dB gives 1, -20 dB gives 0.1.
    return std::pow(10.f, std::min(dB, kMaxDb) / 20.f);
}

float AudioMixer::GainToDb(float gain) {
    if (gain <= 0) return kMinDb;
    return std::clamp(20.f * std::log10(gain), kMinDb, kMaxDb);
}

bool AudioMixer::AddGroup(const std::string& name, const std::string& parent) {
    if (name.empty() || groups_.count(name) || !groups_.count(parent)) return false;
    groups_[name] = {parent, 0};
    return true;
}

bool AudioMixer::HasGroup(const std::string& name) const {
    return groups_.count(name) != 0;
}

float AudioMixer::GroupGain(const std::string& name) const {
    float gain = 1;
    // Parents are always added before children, so the walk ends at Master.
    for (auto it = groups_.find(name); it != groups_.end(); it = groups_.find(it->second.parent))
        gain *= DbToGain(it->second.dB);
    return gain;
}

bool AudioMixer::SetGroupVolume(const std::string& group, float dB) {
    auto it = groups_.find(group);
    if (it == groups_.end()) return false;
    it->second.dB = std::clamp(dB, kMinDb, kMaxDb);
    Changed();
    return true;
}

float AudioMixer::GroupVolume(const std::string& group) const {
    auto it = groups_.find(group);
    return it == groups_.end() ? 0 : it->second.dB;
}

bool AudioMixer::Expose(const std::string& parameter, const std::string& group) {
    if (parameter.empty() || !groups_.count(group)) return false;
    exposed_[parameter] = group;
    return true;
}

bool AudioMixer::SetFloat(const std::string& parameter, float dB) {
    auto it = exposed_.find(parameter);
    return it != exposed_.end() && SetGroupVolume(it->second, dB);
}

bool AudioMixer::GetFloat(const std::string& parameter, float& dB) const {
    auto it = exposed_.find(parameter);
    if (it == exposed_.end()) return false;
    dB = GroupVolume(it->second);
    return true;
}

void AudioMixer::Changed() {
    // Without an audio system there are no gains to refresh, and the stored volume still counts
    // later.
    if (AudioSystem* audio = engine_.FindService<AudioSystem>()) audio->RefreshGains();
}

}  // namespace wk
