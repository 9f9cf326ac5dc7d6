/*
 * Tests audio sources from the component's calls down to whether a voice still runs, first on the
 * null backend and then on SDL. The null tests move time with RunFor() and Frame(), so what
 * isPlaying() says follows from the engine's clock and a clip length defined in code. The SDL
 * tests write short WAV files, run on the system clock and poll, because the mixer ends a clip in
 * its own time. A source needs a clip from AudioSystem before Play() has an effect, and the clip
 * folder is set before files are loaded from it.
 */
#include "platform/audio/audio_source.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/audio/audio_system.h"
#include "platform/audio/audio_test_support.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace {

// Member order matters: audio is a reference into engine, so engine must be built first, and dir
// is destroyed last, after the engine that was pointed at it.
class NullSourceTest : public ::testing::Test {
  protected:
    NullSourceTest() : audio(engine.Service<wk::AudioSystem>()) {
        audio.SetClipFolder(dir.Path());
        // No WAV is written to the folder: "half" exists by this definition alone, 0.5 s long.
        audio.DefineClip("half", 0.5);
    }
    // Each call creates another "Player" object. The engine owns the component, so the reference
    // is good while that object lives.
    wk::AudioSource& Source(bool loop = false) {
        auto* s = engine.CreateObject("Player").AddComponent<wk::AudioSource>();
        s->SetClip(audio.LoadClip("half"));
        s->SetLoop(loop);
        return *s;
    }
    double Now() const { return const_cast<wk::Engine&>(engine).time().realtime; }

    audiotest::TempDir dir;
    wk::Engine engine;
    wk::AudioSystem& audio;
};

}  // namespace

TEST(NullAudio, HeadlessUsesTheNullBackendQuietly) {
    // Captures before the engine is built, so that a line logged while the audio service starts
    // would be caught too.
    wk::Log::Capture cap;
    wk::Engine engine;
    EXPECT_EQ(engine.Service<wk::AudioSystem>().backendName(), "null");
    EXPECT_TRUE(cap.Lines().empty());
}

TEST_F(NullSourceTest, PlaysForTheClipLengthOfRealTimeLessPauses) {
    engine.time().timeScale = 0;  // real time, not game time
    auto& s = Source();
    s.Play();
    double start = Now();
    engine.RunFor(0.2);
    EXPECT_TRUE(s.isPlaying());
    s.Pause();
    // What is left is measured, not assumed: RunFor(0.2) advances in frames, so this is about 0.3.
    double remaining = 0.5 - (Now() - start);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(s.isPaused());
    // Longer than the whole clip: if paused time counted, nothing would be left to play after
    // UnPause().
    engine.RunFor(1.0);
    s.UnPause();
    double resumed = Now();
    // The rest plays after the resume and ends in the first frame at or past its end.
    for (int frames = 0; s.isPlaying() && frames < 1000; ++frames) engine.Frame();
    double playedAfter = Now() - resumed;
    // The tolerance absorbs rounding in the sums of frame times. The upper bound allows less than
    // one frame of overshoot.
    EXPECT_GE(playedAfter, remaining - 1e-9);
    EXPECT_LT(playedAfter, remaining + engine.virtualFrameDelta);
}

TEST_F(NullSourceTest, StopEndsForGoodAndPlayStartsOver) {
    auto& s = Source();
    s.Play();
    engine.RunFor(0.1);
    s.Pause();
    s.Stop();
    // Stop() must also forget the pause, or this would bring the voice back.
    s.UnPause();
    EXPECT_FALSE(s.isPlaying());
    engine.RunFor(0.1);
    EXPECT_FALSE(s.isPlaying());

    s.Play();
    // Had Play() gone on from the old position, 0.1 + 0.45 = 0.55 would be past the end and the
    // clip silent by now.
    engine.RunFor(0.45);
    EXPECT_TRUE(s.isPlaying());  // 0.45 of a fresh 0.5
    engine.RunFor(0.1);
    EXPECT_FALSE(s.isPlaying());
    s.UnPause();  // a finished clip stays finished
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(NullSourceTest, LoopingPlaysUntilStoppedAndDisablingStops) {
    auto& looped = Source(true);
    looped.Play();
    // Six times the clip's length.
    engine.RunFor(3);
    EXPECT_TRUE(looped.isPlaying());
    looped.gameObject().SetActive(false);
    EXPECT_FALSE(looped.isPlaying());

    auto& noClip = *engine.CreateObject("Empty").AddComponent<wk::AudioSource>();
    noClip.Play();
    EXPECT_FALSE(noClip.isPlaying());
}

TEST_F(NullSourceTest, SceneSettingsAndPlayOnAwake) {
    engine.LoadSceneFromJson("S", nlohmann::json::parse(R"({"objects": [{"name": "Hum",
        "components": [{"type": "AudioSource", "clip": "half", "loop": true, "volume": 0.25,
                        "output": "Music", "playOnAwake": true}]}]})"),
                             "S.json");
    auto* s = engine.Find("Hum")->GetComponent<wk::AudioSource>();
    ASSERT_NE(s, nullptr);
    // No frame has run yet: playOnAwake takes effect during the load itself.
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->clip().name(), "half");
    EXPECT_TRUE(s->loop());
    EXPECT_FLOAT_EQ(s->EffectiveGain(), 0.25f);
    EXPECT_EQ(s->output(), "Music");
}

// ------------------------------------------------------------------ the sound card

namespace {
// SDL_AUDIODRIVER is "dummy" in tests: a real mixer with no speaker behind it.
struct SdlEngine {
    SdlEngine()
        : engine(std::make_unique<wk::SystemClock>()), audio(engine.Service<wk::AudioSystem>()) {
        // The device opens apart from the constructor, so the tests wait here before they read
        // backendName() or play.
        audio.WaitForDevice();
    }
    wk::Engine engine;
    wk::AudioSystem& audio;
};

// Tests the condition before the deadline, so a result that is already there counts even with no
// time left. Returns false once the time is up.
bool WaitUntil(const std::function<bool()>& done, double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
}  // namespace

TEST(SdlAudio, NoDeviceFallsBackToNullWithOneLine) {
    const char* before = std::getenv("SDL_AUDIODRIVER");
    // Copied because setenv may invalidate the pointer from getenv. Afterwards `before` only tells
    // whether the variable was set.
    std::string saved = before ? before : "";
    setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
    {
        wk::Log::Capture cap;
        SdlEngine e;
        EXPECT_EQ(e.audio.backendName(), "null");
        ASSERT_EQ(cap.Lines().size(), 1u);
        // rfind with position 0 matches at the start only, so this checks a prefix and leaves the
        // reason in the brackets open.
        EXPECT_EQ(cap.Lines()[0].rfind("Audio: no sound device (", 0), 0u) << cap.Lines()[0];
    }
    if (before)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}

TEST(SdlAudio, PlaysStopsAndKeepsVoicesApartOnReusedChannels) {
    audiotest::TempDir dir;
    audiotest::WriteWav(dir.Path() / "tick.wav", {22050, 1, 16, 1102});  // 50 ms
    audiotest::WriteWav(dir.Path() / "hum.wav", {22050, 1, 16, 22050});
    SdlEngine e;
    ASSERT_EQ(e.audio.backendName(), "sdl");
    e.audio.SetClipFolder(dir.Path());

    auto* tick = e.engine.CreateObject("Tick").AddComponent<wk::AudioSource>();
    tick->SetClip(e.audio.LoadClip("tick"));
    ASSERT_TRUE(tick->clip());
    EXPECT_NEAR(tick->clip().length(), 0.05, 1e-3);
    tick->Play();
    EXPECT_TRUE(tick->isPlaying());
    // No Frame() is called in this wait: the end of the sound shows through isPlaying() without
    // the engine's loop.
    ASSERT_TRUE(WaitUntil([&] { return !tick->isPlaying(); }, 5));

    // The finished tick's channel is free: the hum may get it, and must not look like the tick.
    auto* hum = e.engine.CreateObject("Hum").AddComponent<wk::AudioSource>();
    hum->SetClip(e.audio.LoadClip("hum"));
    hum->SetLoop(true);
    hum->Play();
    EXPECT_TRUE(hum->isPlaying());
    EXPECT_FALSE(tick->isPlaying());
    // The tick's old voice must not reach a channel that may now carry the hum.
    tick->UnPause();
    EXPECT_FALSE(tick->isPlaying());

    hum->Pause();
    EXPECT_FALSE(hum->isPlaying());
    hum->UnPause();
    EXPECT_TRUE(hum->isPlaying());
    hum->Stop();
    EXPECT_FALSE(hum->isPlaying());
}
