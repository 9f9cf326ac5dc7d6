#include "platform/audio/sdl_backend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/audio/audio_test_support.h"

namespace {

// The audio driver SDL is told to use, for one test.
class AudioDriver {
  public:
    explicit AudioDriver(const char* name) {
        if (const char* was = std::getenv("SDL_AUDIODRIVER")) was_ = was;
        setenv("SDL_AUDIODRIVER", name, 1);
    }
    ~AudioDriver() {
        if (was_)
            setenv("SDL_AUDIODRIVER", was_->c_str(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
    }
    AudioDriver(const AudioDriver&) = delete;
    AudioDriver& operator=(const AudioDriver&) = delete;

  private:
    std::optional<std::string> was_;
};

bool HasSoundCard() {
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator("/dev/snd", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        if (it->path().filename().string().rfind("pcm", 0) == 0) return true;
    return false;
}

}  // namespace

// No card: ALSA is not asked to open one, so it prints nothing (it would print eight lines of
// its own before failing anyway).
TEST(SdlBackend, WithoutASoundCardAlsaIsNotAskedAndSaysNothing) {
    if (HasSoundCard()) GTEST_SKIP() << "this machine has a sound card";
    AudioDriver alsa("alsa");
    std::string error;
    ::testing::internal::CaptureStderr();
    auto backend = wk::SdlBackend::Open(error);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(backend, nullptr);
    if (error.find("not available") != std::string::npos)
        GTEST_SKIP() << "SDL has no ALSA driver here: " << error;
    EXPECT_EQ(error, "no sound card");
    EXPECT_EQ(printed, "");
}

// The probe turns down ALSA alone: a driver that has a device still opens.
TEST(SdlBackend, TheDummyDriverStillOpens) {
    AudioDriver dummy("dummy");
    std::string error;
    auto backend = wk::SdlBackend::Open(error);
    ASSERT_NE(backend, nullptr) << error;
    EXPECT_EQ(backend->name(), "sdl");
}

// Music is streamed from its file rather than decoded whole: it plays beside effects, pauses on
// its own, and a second piece takes the stream from the first.
TEST(SdlBackend, LongClipsStreamBesideEffects) {
    AudioDriver dummy("dummy");
    audiotest::TempDir dir;
    const auto musicFile = dir.Path() / "music.wav", tickFile = dir.Path() / "tick.wav";
    audiotest::WriteWav(musicFile, {22050, 1, 16, 22050 * 30});  // 1.3 MB
    audiotest::WriteWav(tickFile, {22050, 1, 16, 22050 * 5});
    ASSERT_GT(std::filesystem::file_size(musicFile), wk::SdlBackend::kStreamBytes);
    std::string error;
    auto backend = wk::SdlBackend::Open(error);
    ASSERT_NE(backend, nullptr) << error;

    auto clip = [&](const std::filesystem::path& file) {
        wk::ClipData c;
        c.file = file;
        std::string why;
        EXPECT_TRUE(backend->LoadSamples(file, c.samples, why)) << why;
        return c;
    };
    const wk::ClipData music = clip(musicFile), tick = clip(tickFile);
    wk::VoiceId m = backend->Start(music, true, 1);
    wk::VoiceId t = backend->Start(tick, false, 1);
    EXPECT_TRUE(backend->IsPlaying(m));
    EXPECT_TRUE(backend->IsPlaying(t));
    backend->Pause(m);
    EXPECT_FALSE(backend->IsPlaying(m));
    EXPECT_TRUE(backend->IsPlaying(t));
    backend->Resume(m);
    EXPECT_TRUE(backend->IsPlaying(m));

    wk::VoiceId second = backend->Start(music, true, 1);
    EXPECT_TRUE(backend->IsPlaying(second));
    EXPECT_FALSE(backend->IsPlaying(m));
    backend->Resume(m);  // the stream is the second piece's now
    EXPECT_TRUE(backend->IsPlaying(second));
    backend->Stop(m);
    EXPECT_TRUE(backend->IsPlaying(second));
    backend->Release(second);
    EXPECT_FALSE(backend->IsPlaying(second));
    EXPECT_TRUE(backend->IsPlaying(t));
}
