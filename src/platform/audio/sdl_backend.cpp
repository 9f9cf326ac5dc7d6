/*
 * Opens SDL's audio, decodes or streams clips, and ties voices to mixer channels. voices_ maps a
 * voice to its channel and owner_ maps back; a voice holds a channel only while both agree, which
 * ChannelOf checks for the later calls on that voice. Start takes an idle channel and detaches the
 * finished voice that last had it. Large files go to the single music stream instead, where
 * streamed_ plays the part of owner_.
 */
#include "platform/audio/sdl_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

namespace wk {
namespace {
constexpr int kStartChannels = 32;
constexpr int kMaxChannels = 256;

int MixVolume(float gain) {
    return static_cast<int>(std::lround(std::clamp(gain, 0.f, 1.f) * MIX_MAX_VOLUME));
}

// SDL fell back to ALSA, which lists no device, and the machine has no sound card: opening
// would only fail, after ALSA has printed a page of its own complaints on stderr.
bool NoAlsaDevice() {
    const char* driver = SDL_GetCurrentAudioDriver();
    // A count of -1 means SDL cannot list its devices, not that there are none, so opening is
    // still tried.
    if (!driver || std::string(driver) != "alsa" || SDL_GetNumAudioDevices(0) != 0) return false;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator("/dev/snd", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        if (it->path().filename().string().rfind("pcm", 0) == 0) return false;
    return true;
}
}  // namespace

std::unique_ptr<SdlBackend> SdlBackend::Open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    if (NoAlsaDevice()) {
        error = "no sound card";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // Built only once the subsystem and the mixer are open, because the destructor closes both
    // unconditionally.
    std::unique_ptr<SdlBackend> b(new SdlBackend());
    int n = Mix_AllocateChannels(kStartChannels);
    b->owner_.assign(static_cast<std::size_t>(n), 0);
    return b;
}

SdlBackend::~SdlBackend() {
    Mix_HaltChannel(-1);
    StopStream();
    for (auto& s : samples_)
        if (s->chunk) Mix_FreeChunk(s->chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlBackend::LoadSamples(const std::filesystem::path& file, void*& samples,
                             std::string& error) {
    auto made = std::make_unique<Samples>();
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(file, ec);
    // The limit of 1048576 bytes is about 5.9 s of 16-bit stereo at 44100 Hz. When the size cannot
    // be read, the file goes to Mix_LoadWAV, which then supplies the error.
    if (!ec && bytes > kStreamBytes) {
        made->file = file;  // opened when played
    } else {
        made->chunk = Mix_LoadWAV(file.string().c_str());
        if (!made->chunk) {
            error = Mix_GetError();
            return false;
        }
    }
    // The pointer stays good while samples_ grows, since the vector holds unique_ptrs; the backend
    // owns it until destroyed.
    samples = made.get();
    samples_.push_back(std::move(made));
    return true;
}

void SdlBackend::StopStream() {
    if (music_) {
        Mix_HaltMusic();
        Mix_FreeMusic(music_);
        music_ = nullptr;
    }
    if (streamed_ != 0) {
        if (auto it = voices_.find(streamed_); it != voices_.end()) it->second = -1;
        streamed_ = 0;
    }
}

int SdlBackend::FreeChannel() {
    for (;;) {
        for (std::size_t ch = 0; ch < owner_.size(); ++ch)
            // A paused channel counts as playing, so it is never taken from its voice.
            if (!Mix_Playing(static_cast<int>(ch))) return static_cast<int>(ch);
        int n = static_cast<int>(owner_.size());
        if (n >= kMaxChannels) return -1;
        // Grows 32, 64, 128, 256, and the next pass finds the first new channel idle. With 256
        // playing or paused the caller gets -1.
        n = Mix_AllocateChannels(std::min(n * 2, kMaxChannels));
        owner_.resize(static_cast<std::size_t>(n), 0);
    }
}

VoiceId SdlBackend::Start(const ClipData& clip, bool loop, float gain) {
    VoiceId id = next_++;
    // Entered without a channel, so each early return below hands back an id that reads as not
    // playing.
    voices_[id] = -1;
    auto* samples = static_cast<Samples*>(clip.samples);
    if (!samples) return id;  // a clip known only by its length has nothing to play
    if (!samples->chunk) {
        StopStream();
        music_ = Mix_LoadMUS(samples->file.string().c_str());
        if (!music_) return id;
        Mix_VolumeMusic(MixVolume(gain));
        // The two play calls count differently: Mix_PlayMusic takes the number of plays, 1 for
        // once, while Mix_PlayChannel takes the repeats after the first, 0 for once.
        if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) {
            Mix_FreeMusic(music_);
            music_ = nullptr;
            return id;
        }
        streamed_ = id;
        voices_[id] = kStream;
        return id;
    }
    Mix_Chunk* chunk = samples->chunk;
    int ch = FreeChannel();
    if (ch < 0) return id;
    Mix_Volume(ch, MixVolume(gain));
    if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) < 0) return id;
    // If voice 5 ended on channel 3 and voice 9 starts there, voice 5 goes to -1 and owner_[3]
    // becomes 9.
    if (VoiceId previous = owner_[static_cast<std::size_t>(ch)]; previous != 0) {
        if (auto it = voices_.find(previous); it != voices_.end()) it->second = -1;
    }
    owner_[static_cast<std::size_t>(ch)] = id;
    voices_[id] = ch;
    return id;
}

int SdlBackend::ChannelOf(VoiceId v) const {
    auto it = voices_.find(v);
    if (it == voices_.end()) return -1;
    // Tested before the check below, since kStream is -2 and would pass for no channel.
    if (it->second == kStream) return streamed_ == v ? kStream : -1;
    if (it->second < 0) return -1;
    return owner_[static_cast<std::size_t>(it->second)] == v ? it->second : -1;
}

void SdlBackend::Stop(VoiceId v) {
    int ch = ChannelOf(v);
    if (ch == kStream) StopStream();
    if (ch < 0) return;
    Mix_HaltChannel(ch);
    owner_[static_cast<std::size_t>(ch)] = 0;
    voices_[v] = -1;
}

void SdlBackend::Pause(VoiceId v) {
    int ch = ChannelOf(v);
    if (ch == kStream) Mix_PauseMusic();
    if (ch >= 0) Mix_Pause(ch);
}

void SdlBackend::Resume(VoiceId v) {
    int ch = ChannelOf(v);
    if (ch == kStream) Mix_ResumeMusic();
    if (ch >= 0) Mix_Resume(ch);
}

void SdlBackend::SetGain(VoiceId v, float gain) {
    int ch = ChannelOf(v);
    if (ch == kStream) Mix_VolumeMusic(MixVolume(gain));
    if (ch >= 0) Mix_Volume(ch, MixVolume(gain));
}

bool SdlBackend::IsPlaying(VoiceId v) const {
    int ch = ChannelOf(v);
    if (ch == kStream) return Mix_PlayingMusic() && !Mix_PausedMusic();
    // Mix_Playing is also true for a paused channel, hence the second test.
    return ch >= 0 && Mix_Playing(ch) && !Mix_Paused(ch);
}

void SdlBackend::Release(VoiceId v) {
    // Stop needs the entry to find the channel, so it comes before the erase.
    Stop(v);
    voices_.erase(v);
}

}  // namespace wk
