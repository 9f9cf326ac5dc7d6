#pragma once
// The audio service: picks the backend, loads clips by name and keeps them, knows every live
// player (to re-apply gains when the mixer changes) and runs the per-frame audio sweeps.
//
// Backend: the null one on a virtual clock (headless runs and tests); otherwise the sound device,
// opened in the background (DeviceBackend: silent until it is open, and for good with one log
// line when it cannot open).
// Clips: <clip folder>/<name>.wav, the folder being GeneratedAssets()/sounds by default. The
// length comes from the WAV header; a name with no file but an entry in the length table
// (DefineClip) is a clip of that length with no samples — enough for the null backend. Anything
// else logs one line and gives an empty clip.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/handle.h"
#include "platform/core/subsystem.h"

namespace wk {

class AudioMixer;
class DeviceBackend;
class AudioSource;
class Component;
class Engine;

class AudioSystem final : public Subsystem {
  public:
    explicit AudioSystem(Engine& engine);
    ~AudioSystem() override;

    AudioBackend& backend() { return *backend_; }
    std::string_view backendName() const { return backend_->name(); }
    // Waits for the sound device to open or fail (tests, tools); nothing to wait for otherwise.
    void WaitForDevice();
    // Swaps the backend. Only before any clip is loaded or voice started: clips and voices
    // belong to the backend that made them, so the clip cache is emptied.
    void UseBackend(std::unique_ptr<AudioBackend> backend);
    AudioMixer& mixer() { return mixer_; }

    // --- clips
    void SetClipFolder(std::filesystem::path dir);
    const std::filesystem::path& clipFolder() const { return folder_; }
    void DefineClip(const std::string& name, double seconds);
    AudioClip LoadClip(const std::string& name);

    // --- players (used by AudioSource)
    void Register(AudioSource& source);
    void Unregister(AudioSource& source);
    void RefreshGains();
    // Logs once per group name.
    void ReportMissingGroup(const std::string& group);

    // --- sweeps: called every frame at the audio step while `owner` is active and enabled.
    using SweepId = std::uint64_t;
    SweepId AddSweep(Component& owner, std::function<void()> fn);
    void RemoveSweep(SweepId id);
    void AudioSweep(Engine&) override;

  private:
    struct Sweep {
        SweepId id;
        Handle<Component> owner;
        std::function<void()> fn;
    };
    Engine& engine_;
    AudioMixer& mixer_;
    std::unique_ptr<AudioBackend> backend_;
    DeviceBackend* device_ = nullptr;  // backend_ while it is the device
    std::filesystem::path folder_;
    std::unordered_map<std::string, double> lengths_;
    std::unordered_map<std::string, AudioClip> clips_;  // empty clips too: logged once
    std::vector<AudioSource*> sources_;
    std::unordered_set<std::string> missingGroups_;
    std::vector<Sweep> sweeps_;
    SweepId nextSweep_ = 1;
};

}  // namespace wk
