/*
 * Tests how DeviceBackend bridges the time until a sound device is open, and what it does if none
 * opens. A promise holds the opening back, so a test can start, pause and stop voices first and
 * then let the device in with Open(). A recording device logs what reaches it, and the clock is a
 * plain number that the test sets. Together these make the handover repeatable, with no sound card
 * and no waiting on real time.
 */
#include "platform/audio/device_backend.h"

#include <gtest/gtest.h>

#include <future>
#include <set>
#include <vector>

namespace {

// A device that records what it was asked to play.
class RecordingDevice final : public wk::AudioBackend {
  public:
    struct Played {
        std::string file;
        bool loop;
        bool hadSamples;
    };
    // The logs belong to the fixture, since the device is created late and handed over to the
    // backend.
    std::vector<Played>* played;
    std::vector<std::string>* decoded;
    std::set<wk::VoiceId> paused;

    RecordingDevice(std::vector<Played>* p, std::vector<std::string>* d) : played(p), decoded(d) {}
    std::string_view name() const override { return "recording"; }
    bool LoadSamples(const std::filesystem::path& file, void*& samples, std::string&) override {
        decoded->push_back(file.string());
        // Any non-null pointer will do as a mark that loading took place; Start() only compares it
        // with null.
        samples = this;
        return true;
    }
    wk::VoiceId Start(const wk::ClipData& clip, bool loop, float) override {
        played->push_back({clip.file.string(), loop, clip.samples != nullptr});
        // The list only grows, so ids are unique and begin at 1.
        return played->size();
    }
    void Stop(wk::VoiceId) override {}
    void Pause(wk::VoiceId v) override { paused.insert(v); }
    void Resume(wk::VoiceId v) override { paused.erase(v); }
    void SetGain(wk::VoiceId, float) override {}
    // Stop() leaves no trace here, so a voice reported as ended after a stop was ended by
    // DeviceBackend's own bookkeeping.
    bool IsPlaying(wk::VoiceId v) const override { return !paused.count(v); }
    void Release(wk::VoiceId) override {}
};

wk::ClipData Clip(const std::string& file, double length) {
    wk::ClipData c;
    c.name = file;
    c.file = file;
    c.length = length;
    return c;
}

struct Fixture {
    double now = 0;
    std::promise<void> open;
    std::vector<RecordingDevice::Played> played;
    std::vector<std::string> decoded;
    std::vector<std::string> failures;
    bool succeed = true;
    // Declared last and so destroyed first, while the members that its callbacks reach through
    // `this` still exist.
    std::unique_ptr<wk::DeviceBackend> backend;

    Fixture() {
        // Shared because the opener is stored as a copyable callable, and a plain future cannot be
        // copied.
        auto gate = open.get_future().share();
        backend = std::make_unique<wk::DeviceBackend>(
            [this] { return now; }, [this](const std::string& e) { failures.push_back(e); },
            [this, gate](std::string& error) -> std::unique_ptr<wk::AudioBackend> {
                // Blocks until Open(), so the backend must not run this inside its constructor:
                // that would deadlock.
                gate.wait();
                if (!succeed) {
                    error = "no card";
                    return nullptr;
                }
                return std::make_unique<RecordingDevice>(&played, &decoded);
            });
    }
    // Callable once per fixture, as a promise takes one value. Set `succeed` before it, since the
    // opener reads it right after the gate.
    void Open() {
        open.set_value();
        backend->Wait();
    }
};

}  // namespace

// Sound that started before the device was open: the music moves onto it, effects already under
// way finish silently, and what plays after it opened plays on it at once.
TEST(DeviceBackend, MusicStartedBeforeTheDeviceOpensMovesOntoIt) {
    Fixture f;
    EXPECT_EQ(f.backend->name(), "opening");
    // Starts non-null, so that the check below proves LoadSamples cleared it.
    void* samples = &f;
    std::string error;
    ASSERT_TRUE(f.backend->LoadSamples("music.wav", samples, error));
    EXPECT_EQ(samples, nullptr);  // decoded later, on the device
    wk::VoiceId music = f.backend->Start(Clip("music.wav", 100), true, 0.5f);
    wk::VoiceId paused = f.backend->Start(Clip("hum.wav", 100), true, 0.5f);
    f.backend->Pause(paused);
    wk::VoiceId stopped = f.backend->Start(Clip("other.wav", 100), true, 1);
    f.backend->Stop(stopped);
    wk::VoiceId effect = f.backend->Start(Clip("tick.wav", 1), false, 1);
    EXPECT_TRUE(f.backend->IsPlaying(music));
    EXPECT_TRUE(f.backend->IsPlaying(effect));
    EXPECT_FALSE(f.backend->IsPlaying(paused));

    f.Open();
    EXPECT_EQ(f.backend->name(), "recording");
    EXPECT_TRUE(f.backend->opened());
    // Four voices were started: the stopped one and the one-shot effect are not handed over.
    ASSERT_EQ(f.played.size(), 2u);
    EXPECT_EQ(f.played[0].file, "music.wav");
    EXPECT_EQ(f.played[1].file, "hum.wav");
    for (auto& p : f.played) {
        EXPECT_TRUE(p.loop);
        EXPECT_TRUE(p.hadSamples);
    }
    EXPECT_TRUE(f.backend->IsPlaying(music));
    // The clock still stands at 0, so the effect ended through the handover and not by its length.
    EXPECT_FALSE(f.backend->IsPlaying(effect));
    EXPECT_FALSE(f.backend->IsPlaying(stopped));
    EXPECT_FALSE(f.backend->IsPlaying(paused));
    // The id given out before the device opened must still lead to the device's voice.
    f.backend->Resume(paused);
    EXPECT_TRUE(f.backend->IsPlaying(paused));

    // After it opened: straight to the device, each file decoded once.
    f.backend->Start(Clip("tick.wav", 1), false, 1);
    f.backend->Start(Clip("music.wav", 100), true, 1);
    ASSERT_EQ(f.played.size(), 4u);
    EXPECT_EQ(f.played[2].file, "tick.wav");
    EXPECT_EQ(f.decoded, (std::vector<std::string>{"music.wav", "hum.wav", "tick.wav"}));
    EXPECT_TRUE(f.failures.empty());
}

// A device that never opens: said once, and voices keep their clip's length as without sound.
TEST(DeviceBackend, ADeviceThatNeverOpensIsSaidOnceAndVoicesKeepTime) {
    Fixture f;
    f.succeed = false;
    wk::VoiceId v = f.backend->Start(Clip("tick.wav", 1), false, 1);
    f.Open();
    // A second start after the failure, to show that it does not report "no card" again.
    f.backend->Start(Clip("tick.wav", 1), false, 1);
    EXPECT_TRUE(f.backend->opened() == false);
    EXPECT_EQ(f.backend->name(), "null");
    EXPECT_EQ(f.failures, (std::vector<std::string>{"no card"}));
    EXPECT_TRUE(f.backend->IsPlaying(v));
    // Past the 1 s clip that started at 0.
    f.now = 1.5;
    EXPECT_FALSE(f.backend->IsPlaying(v));
    EXPECT_TRUE(f.played.empty());
}
