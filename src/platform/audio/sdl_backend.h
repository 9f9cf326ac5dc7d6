#pragma once
// SDL_mixer: every clip is decoded once into a chunk and voices play on mixer channels. Channels
// are handed out here (not by SDL) so a voice can set its volume before its first sample, and so
// a finished voice whose channel went to someone else never reports that newcomer's state.
// Long clips (the music) are streamed from their file instead of decoded whole: one at a time,
// on SDL_mixer's music stream; starting another stops the one before.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio_backend.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace wk {

class SdlBackend final : public AudioBackend {
  public:
    // Opens the sound device; null (with `error`) when it cannot, or when there is plainly none
    // to open (then nothing is tried, so the sound library prints nothing).
    static std::unique_ptr<SdlBackend> Open(std::string& error);
    ~SdlBackend() override;

    std::string_view name() const override { return "sdl"; }
    bool LoadSamples(const std::filesystem::path& file, void*& samples,
                     std::string& error) override;
    VoiceId Start(const ClipData& clip, bool loop, float gain) override;
    void Stop(VoiceId v) override;
    void Pause(VoiceId v) override;
    void Resume(VoiceId v) override;
    void SetGain(VoiceId v, float gain) override;
    bool IsPlaying(VoiceId v) const override;
    void Release(VoiceId v) override;

    // Files larger than this are streamed.
    static constexpr std::uintmax_t kStreamBytes = 1 << 20;

  private:
    struct Samples {
        Mix_Chunk* chunk = nullptr;  // null: streamed from `file`
        std::filesystem::path file;
    };
    static constexpr int kStream = -2;  // the channel of the streamed voice

    SdlBackend() = default;
    void StopStream();
    int ChannelOf(VoiceId v) const;  // -1 when the voice no longer owns one
    int FreeChannel();

    std::vector<std::unique_ptr<Samples>> samples_;
    Mix_Music* music_ = nullptr;
    VoiceId streamed_ = 0;                     // the voice on the music stream
    std::unordered_map<VoiceId, int> voices_;  // voice → channel, -1 once it has none
    std::vector<VoiceId> owner_;               // channel → voice
    VoiceId next_ = 1;
};

}  // namespace wk
