#include "platform/audio/sdl_backend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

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
