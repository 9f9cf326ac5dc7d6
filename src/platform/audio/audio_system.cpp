/*
 * Turns clip names into clip data, keeps the list of registered players and runs the frame
 * callbacks, all on one backend chosen in the constructor. LoadClip fills a cache entry that lasts
 * until the folder, the backend or that name's length is set again. The device backend is also
 * held as a plain pointer, so AudioSweep can let it settle before the callbacks run. With the
 * silent backend that pointer is null and the device steps are skipped.
 */
#include "platform/audio/audio_system.h"

#include <algorithm>

#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/device_backend.h"
#include "platform/audio/null_backend.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"

namespace wk {
namespace {
bool SafeClipName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name[0] != '.';
}
}  // namespace

AudioSystem::AudioSystem(Engine& engine)
    : engine_(engine),
      mixer_(engine.Service<AudioMixer>()),
      folder_(paths::GeneratedAssets() / "sounds") {
    Engine* e = &engine;
    // Captures the engine pointer and reads the clock at each call, so the engine must outlive the
    // backend.
    auto silent = [e] { return std::make_unique<NullBackend>([e] { return e->time().realtime; }); };
    if (engine.clock().IsVirtual()) {
        // Voices must follow the virtual clock, which a sound card cannot do.
        backend_ = silent();
        return;
    }
    // Opened on a thread of its own: start-up does not wait for the sound device.
    auto device = std::make_unique<DeviceBackend>(
        [e] { return e->time().realtime; },
        [](const std::string& error) {
            Log::Write("Audio: no sound device (" + error + "), playing silently");
        });
    device_ = device.get();
    backend_ = std::move(device);
}

void AudioSystem::WaitForDevice() {
    if (device_) device_->Wait();
}

AudioSystem::~AudioSystem() {
    // Players still registered here outlive us only in odd tear-downs: cut them loose.
    for (AudioSource* s : sources_) s->DetachSystem();
}

void AudioSystem::UseBackend(std::unique_ptr<AudioBackend> backend) {
    clips_.clear();
    // The old device backend dies in the next assignment, so the pointer to it goes first.
    device_ = nullptr;
    backend_ = std::move(backend);
}

void AudioSystem::SetClipFolder(std::filesystem::path dir) {
    folder_ = std::move(dir);
    clips_.clear();
}

void AudioSystem::DefineClip(const std::string& name, double seconds) {
    lengths_[name] = std::max(0.0, seconds);
    // Drops the cached clip, perhaps an empty one, so the next LoadClip sees the new length.
    clips_.erase(name);
}

AudioClip AudioSystem::LoadClip(const std::string& name) {
    if (auto it = clips_.find(name); it != clips_.end()) return it->second;
    // The empty slot goes in first, so a failing branch below caches its empty clip without
    // further code, and asking again returns above with no second log line.
    AudioClip& slot = clips_[name];
    std::filesystem::path file = folder_ / (name + ".wav");
    std::error_code ec;
    if (!SafeClipName(name)) {
        Log::Write("Audio: bad clip name \"" + name + "\"");
    } else if (std::filesystem::is_regular_file(file, ec)) {
        auto length = ReadWavLength(file);
        void* samples = nullptr;
        // This text stands when the header gives no length, since LoadSamples is then not called.
        // A file that exists but fails does not fall back to the length table.
        std::string error = "not a PCM WAV file";
        if (length && backend_->LoadSamples(file, samples, error)) {
            auto data = std::make_shared<ClipData>();
            data->name = name;
            data->length = *length;
            data->file = file;
            data->samples = samples;
            slot = AudioClip(std::move(data));
        } else {
            Log::Write("Audio: cannot read clip \"" + name + "\" (" + file.string() +
                       "): " + error);
        }
    } else if (auto len = lengths_.find(name); len != lengths_.end()) {
        auto data = std::make_shared<ClipData>();
        data->name = name;
        data->length = len->second;
        slot = AudioClip(std::move(data));
    } else {
        Log::Write("Audio: no clip \"" + name + "\" (" + file.string() + ")");
    }
    return slot;
}

void AudioSystem::Register(AudioSource& source) {
    if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end())
        sources_.push_back(&source);
}

void AudioSystem::Unregister(AudioSource& source) {
    std::erase(sources_, &source);
}

void AudioSystem::RefreshGains() {
    for (AudioSource* s : sources_) s->ApplyGain();
}

void AudioSystem::ReportMissingGroup(const std::string& group) {
    if (missingGroups_.insert(group).second)
        Log::Write("Audio: no mixer group \"" + group + "\", playing through Master");
}

AudioSystem::SweepId AudioSystem::AddSweep(Component& owner, std::function<void()> fn) {
    SweepId id = nextSweep_++;
    sweeps_.push_back({id, Handle<Component>(&owner), std::move(fn)});
    return id;
}

void AudioSystem::RemoveSweep(SweepId id) {
    // Only empties the entry; the next AudioSweep erases it. Erasing here could shift the list
    // under a running AudioSweep: with entry 0 gone during i = 1, entry 2 would move to 1 and be
    // skipped.
    for (auto& s : sweeps_)
        if (s.id == id) s.fn = nullptr;
}

void AudioSystem::AudioSweep(Engine&) {
    if (device_) device_->opened();  // takes the device in once it has opened
    std::erase_if(sweeps_, [](const Sweep& s) { return !s.fn || !s.owner; });
    // Index loop: a sweep may add or remove sweeps.
    for (std::size_t i = 0; i < sweeps_.size(); ++i) {
        Component* owner = sweeps_[i].owner.get();
        if (!owner || !owner->isActiveAndEnabled() || !sweeps_[i].fn) continue;
        // Called through a copy: fn may remove its own sweep, or add one and make the vector
        // reallocate, and either would destroy the function while it runs.
        auto fn = sweeps_[i].fn;
        fn();
    }
}

}  // namespace wk
