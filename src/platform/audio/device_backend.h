#pragma once
// The sound device, opened on a thread of its own: finding there is no device can take a tenth
// of a second, and the first frame should not wait for that. Until the device is open (and for
// good when it never opens) voices are timed as the null backend times them, so a game that
// starts before its sound behaves the same. Once it opens, looping voices still playing (the
// music) start on it from their beginning; short effects already under way finish silently.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "platform/audio/audio_backend.h"
#include "platform/audio/null_backend.h"

namespace wk {

class SdlBackend;

class DeviceBackend final : public AudioBackend {
  public:
    // `open` makes the device backend (SdlBackend::Open by default); it runs on the opening
    // thread and returns null with `error` set when there is none. `failed` is called once, on
    // the thread that notices, when it never opened.
    using Opener = std::function<std::unique_ptr<AudioBackend>(std::string& error)>;
    DeviceBackend(std::function<double()> now, std::function<void(const std::string&)> failed,
                  Opener open = {});
    ~DeviceBackend() override;

    // "sdl" (the opened backend's name) once open, "null" once it failed, "opening" until then.
    std::string_view name() const override;
    // Blocks until the device has opened or failed (tests, tools).
    void Wait();
    bool opened();

    bool LoadSamples(const std::filesystem::path& file, void*& samples,
                     std::string& error) override;
    VoiceId Start(const ClipData& clip, bool loop, float gain) override;
    void Stop(VoiceId v) override;
    void Pause(VoiceId v) override;
    void Resume(VoiceId v) override;
    void SetGain(VoiceId v, float gain) override;
    bool IsPlaying(VoiceId v) const override;
    void Release(VoiceId v) override;

  private:
    enum State { kOpening, kOpen, kFailed };
    struct Voice {
        ClipData clip;
        bool loop = false;
        float gain = 1;
        bool paused = false;
        VoiceId silent = 0;  // on the null backend, until the device has it
        VoiceId device = 0;
    };
    // Takes the opened device in, once, on the calling thread.
    void Settle();
    void MoveToDevice(Voice& v);
    void* SamplesOf(const ClipData& clip);

    NullBackend null_;
    std::function<void(const std::string&)> failed_;
    std::thread opener_;
    std::atomic<int> ready_{kOpening};  // written by the opener when it is done
    std::unique_ptr<AudioBackend> made_;
    std::string error_;
    // Ours once settled.
    State state_ = kOpening;
    std::unique_ptr<AudioBackend> device_;
    std::map<std::filesystem::path, void*> samples_;  // decoded on the device, by file
    std::map<VoiceId, Voice> voices_;                 // in the order started
    VoiceId next_ = 1;
};

}  // namespace wk
