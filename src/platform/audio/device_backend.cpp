/*
 * Puts one set of voice ids in front of two backends: the null one while the device is opening or
 * after it failed, the device once it is open. The opener thread writes made_ and error_, then
 * ready_, and touches no voices. Settle, which begins the calls that load, start or change voices,
 * notices the result and moves the voices over, so the switch happens on the calling thread and
 * needs no lock. A caller's id survives the move; silent and device hold the id in the backend
 * behind it.
 */
#include "platform/audio/device_backend.h"

#include <SDL.h>

#include "platform/audio/sdl_backend.h"

namespace wk {

DeviceBackend::DeviceBackend(std::function<double()> now,
                             std::function<void(const std::string&)> failed, Opener open)
    : null_(std::move(now)), failed_(std::move(failed)) {
    if (!open)
        open = [](std::string& error) -> std::unique_ptr<AudioBackend> {
            auto backend = SdlBackend::Open(error);
            SDL_TLSCleanup();  // SDL's error text for this thread, which SDL did not start
            return backend;
        };
    // Started in the body, not the initialiser list: ready_ and made_ are declared after opener_,
    // and the thread writes them, so they must exist first.
    opener_ = std::thread([this, open = std::move(open)] {
        std::string error;
        auto made = open(error);
        made_ = std::move(made);
        error_ = std::move(error);
        // Stored last, with release: a reader that loads kOpen or kFailed with acquire also sees
        // made_ and error_ complete.
        ready_.store(made_ ? kOpen : kFailed, std::memory_order_release);
    });
}

DeviceBackend::~DeviceBackend() {
    // The device is closed here, on the thread that used it, after the opener is done with it.
    if (opener_.joinable()) opener_.join();
    voices_.clear();
    device_.reset();
    made_.reset();
}

std::string_view DeviceBackend::name() const {
    const int s = ready_.load(std::memory_order_acquire);
    if (s == kOpening) return "opening";
    if (s == kFailed) return "null";
    // Being const, this cannot settle; between the opener's store and the next Settle the backend
    // is still in made_.
    return device_ ? device_->name() : made_->name();
}

void DeviceBackend::Wait() {
    // Joining is enough of a wait, since the thread ends right after its store. One that has
    // already reported is left for the destructor to join.
    if (opener_.joinable() && ready_.load(std::memory_order_acquire) == kOpening) {
        opener_.join();
    }
    Settle();
}

bool DeviceBackend::opened() {
    Settle();
    return state_ == kOpen;
}

void DeviceBackend::Settle() {
    if (state_ != kOpening) return;
    const int s = ready_.load(std::memory_order_acquire);
    if (s == kOpening) return;
    state_ = static_cast<State>(s);
    if (state_ == kFailed) {
        if (failed_) failed_(error_);
        return;
    }
    device_ = std::move(made_);
    for (auto& [id, v] : voices_) MoveToDevice(v);
}

void DeviceBackend::MoveToDevice(Voice& v) {
    // Only what would still be heard: a looping voice not stopped. A paused one starts paused.
    const bool live = v.loop && v.silent != 0 && (null_.IsPlaying(v.silent) || v.paused);
    // live is worked out first because Release forgets the null voice it asks about.
    if (v.silent) null_.Release(v.silent);
    v.silent = 0;
    if (!live) return;
    ClipData clip = v.clip;
    clip.samples = SamplesOf(clip);
    v.device = device_->Start(clip, v.loop, v.gain);
    if (v.paused) device_->Pause(v.device);
}

void* DeviceBackend::SamplesOf(const ClipData& clip) {
    // A clip loaded while the device was opening has a file but no samples. It is decoded at first
    // use and found by file after that; a failure is kept as null, so it is not retried at each
    // Start.
    if (clip.samples || clip.file.empty()) return clip.samples;
    if (auto it = samples_.find(clip.file); it != samples_.end()) return it->second;
    void* samples = nullptr;
    std::string error;
    if (!device_->LoadSamples(clip.file, samples, error)) samples = nullptr;
    samples_[clip.file] = samples;
    return samples;
}

bool DeviceBackend::LoadSamples(const std::filesystem::path& file, void*& samples,
                                std::string& error) {
    Settle();
    if (state_ != kOpen) {
        // Decoded later, on the device, when first played.
        samples = nullptr;
        return true;
    }
    if (auto it = samples_.find(file); it != samples_.end()) {
        samples = it->second;
        return true;
    }
    if (!device_->LoadSamples(file, samples, error)) return false;
    samples_[file] = samples;
    return true;
}

VoiceId DeviceBackend::Start(const ClipData& clip, bool loop, float gain) {
    Settle();
    VoiceId id = next_++;
    Voice& v = voices_[id];
    v.clip = clip;
    v.loop = loop;
    v.gain = gain;
    if (state_ == kOpen) {
        ClipData withSamples = clip;
        withSamples.samples = SamplesOf(clip);
        v.device = device_->Start(withSamples, loop, gain);
    } else {
        v.silent = null_.Start(clip, loop, gain);
    }
    return id;
}

void DeviceBackend::Stop(VoiceId id) {
    Settle();
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    Voice& v = it->second;
    v.paused = false;
    v.loop = false;  // a stopped voice is not taken to the device
    if (v.silent) null_.Stop(v.silent);
    if (v.device) device_->Stop(v.device);
}

void DeviceBackend::Pause(VoiceId id) {
    Settle();
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    Voice& v = it->second;
    // A finished or stopped voice is refused, so paused is set only on a voice that Resume can
    // continue.
    if (!IsPlaying(id)) return;
    v.paused = true;
    if (v.silent) null_.Pause(v.silent);
    if (v.device) device_->Pause(v.device);
}

void DeviceBackend::Resume(VoiceId id) {
    Settle();
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    Voice& v = it->second;
    if (!v.paused) return;
    v.paused = false;
    if (v.silent) null_.Resume(v.silent);
    if (v.device) device_->Resume(v.device);
}

void DeviceBackend::SetGain(VoiceId id, float gain) {
    Settle();
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    // Kept even while silent, so that MoveToDevice starts the voice with the latest gain.
    it->second.gain = gain;
    if (it->second.device) device_->SetGain(it->second.device, gain);
}

bool DeviceBackend::IsPlaying(VoiceId id) const {
    auto it = voices_.find(id);
    if (it == voices_.end()) return false;
    const Voice& v = it->second;
    // The device decides once it has the voice. A voice with neither id reads as not playing.
    if (v.device) return device_->IsPlaying(v.device);
    return v.silent != 0 && null_.IsPlaying(v.silent);
}

void DeviceBackend::Release(VoiceId id) {
    Settle();
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    if (it->second.silent) null_.Release(it->second.silent);
    if (it->second.device) device_->Release(it->second.device);
    voices_.erase(it);
}

}  // namespace wk
