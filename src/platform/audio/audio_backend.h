#pragma once
// What plays the sound. The SDL_mixer backend drives the sound card; the null backend plays
// nothing but keeps each voice's playing state from the clip's length on the engine's real-time
// clock, so everything that asks "is it still playing?" behaves the same with or without a card.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/audio/audio_clip.h"

namespace wk {

using VoiceId = std::uint64_t;  // 0: no voice

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    virtual std::string_view name() const = 0;
    // Decodes a clip file. `samples` stays owned by the backend until it closes; it may be left
    // null when the backend needs none. False (with `error`) when the file cannot be used.
    virtual bool LoadSamples(const std::filesystem::path& file, void*& samples,
                             std::string& error) = 0;
    // A new voice playing `clip` from its start. Never 0; a voice that could not start simply
    // reports not playing.
    virtual VoiceId Start(const ClipData& clip, bool loop, float gain) = 0;
    virtual void Stop(VoiceId v) = 0;
    virtual void Pause(VoiceId v) = 0;
    // Continues a paused voice; a stopped or finished one stays silent.
    virtual void Resume(VoiceId v) = 0;
    virtual void SetGain(VoiceId v, float gain) = 0;
    // Started, and not yet finished, stopped or paused.
    virtual bool IsPlaying(VoiceId v) const = 0;
    // Stops the voice and forgets it.
    virtual void Release(VoiceId v) = 0;
};

}  // namespace wk
