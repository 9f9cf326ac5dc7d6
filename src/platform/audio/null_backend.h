#pragma once
// Plays nothing; a voice plays for its clip's length of the given real-time clock, less the time
// it spent paused. Looping voices play until stopped.
#include <functional>
#include <unordered_map>

#include "platform/audio/audio_backend.h"

namespace wk {

class NullBackend final : public AudioBackend {
  public:
    explicit NullBackend(std::function<double()> now) : now_(std::move(now)) {}

    std::string_view name() const override { return "null"; }
    bool LoadSamples(const std::filesystem::path&, void*& samples, std::string&) override {
        samples = nullptr;
        return true;
    }
    VoiceId Start(const ClipData& clip, bool loop, float gain) override;
    void Stop(VoiceId v) override;
    void Pause(VoiceId v) override;
    void Resume(VoiceId v) override;
    void SetGain(VoiceId, float) override {}
    bool IsPlaying(VoiceId v) const override;
    void Release(VoiceId v) override { voices_.erase(v); }

  private:
    struct Voice {
        double length = 0;
        bool loop = false;
        double played = 0;  // seconds played before the last resume
        double since = 0;   // clock at the last start or resume
        bool paused = false;
        bool stopped = false;
    };
    std::function<double()> now_;
    std::unordered_map<VoiceId, Voice> voices_;
    VoiceId next_ = 1;
};

}  // namespace wk
