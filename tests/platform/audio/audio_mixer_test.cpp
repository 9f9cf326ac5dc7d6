/*
 * Follows a volume from decibels to the gain a player ends up with. An exposed name sets the
 * volume of one mixer group, a group's gain is multiplied by those of the groups above it, and a
 * player multiplies the result by its own volume.
 */
#include "platform/audio/audio_mixer.h"

#include <gtest/gtest.h>

#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

TEST(AudioMixer, DecibelsToGain) {
    struct Case {
        float dB, gain;
    };
    // Gain is 10 to the power of dB / 20, so -20 gives 0.1. The scale is cut at both ends: -80 and
    // below is exactly 0 although -79.9 is not, and 40 gives no more than 20 does.
    const Case cases[] = {
        {0, 1},   {-6.0206f, 0.5f}, {-20, 0.1f}, {-40, 0.01f}, {-79.9f, 1.0116e-4f},
        {-80, 0}, {-200, 0},        {20, 10},    {40, 10}};
    for (const auto& c : cases) EXPECT_NEAR(wk::AudioMixer::DbToGain(c.dB), c.gain, 1e-5) << c.dB;
    EXPECT_FLOAT_EQ(wk::AudioMixer::GainToDb(0.5f), -6.0206f);
    EXPECT_FLOAT_EQ(wk::AudioMixer::GainToDb(0), -80);
}

TEST(AudioMixer, ExposedVolumesDriveGroupsAndTheirChildren) {
    wk::Engine engine;
    auto& mixer = engine.Service<wk::AudioMixer>();
    ASSERT_TRUE(mixer.Expose("Fx", "Effects"));
    ASSERT_TRUE(mixer.Expose("Tunes", "Music"));
    EXPECT_FALSE(mixer.Expose("Nope", "NoSuchGroup"));

    // The start value of 1 shows that a failed GetFloat leaves the caller's variable untouched.
    float dB = 1;
    EXPECT_FALSE(mixer.SetFloat("Unknown", -10));
    EXPECT_FALSE(mixer.GetFloat("Unknown", dB));
    EXPECT_EQ(dB, 1);

    ASSERT_TRUE(mixer.SetFloat("Fx", -20));
    ASSERT_TRUE(mixer.GetFloat("Fx", dB));
    EXPECT_EQ(dB, -20);
    mixer.SetGroupVolume("Interface", -6.0206f);
    EXPECT_NEAR(mixer.GroupGain("Effects1"), 0.1, 1e-6);
    // Interface lies below Effects, so its own 0.5 is multiplied by the 0.1 set through "Fx".
    EXPECT_NEAR(mixer.GroupGain("Interface"), 0.05, 1e-6);
    EXPECT_NEAR(mixer.GroupGain("Music"), 1, 1e-6);
    mixer.SetGroupVolume("Master", -80);
    EXPECT_EQ(mixer.GroupGain("Music"), 0);
    ASSERT_TRUE(mixer.SetFloat("Fx", -300));  // clamped to silence
    ASSERT_TRUE(mixer.GetFloat("Fx", dB));
    EXPECT_EQ(dB, -80);
}

TEST(AudioMixer, PlayerGainIsVolumeTimesGroupGainAndFollowsTheMixer) {
    wk::Engine engine;
    auto& audio = engine.Service<wk::AudioSystem>();
    audio.DefineClip("hum", 10);
    auto& mixer = audio.mixer();
    mixer.Expose("Fx", "Effects");

    auto& obj = engine.CreateObject("Player");
    auto* src = obj.AddComponent<wk::AudioSource>();
    src->SetClip(audio.LoadClip("hum"));
    src->SetOutput("Effects2");
    src->SetVolume(0.5f);
    src->Play();
    EXPECT_FLOAT_EQ(src->EffectiveGain(), 0.5f);
    mixer.SetFloat("Fx", -20);
    // The player started before the mixer changed, so the gain has to be worked out anew: 0.5
    // times 0.1.
    EXPECT_NEAR(src->EffectiveGain(), 0.05, 1e-6);
    mixer.SetFloat("Fx", -80);
    EXPECT_EQ(src->EffectiveGain(), 0);
    EXPECT_TRUE(src->isPlaying());  // silenced, not stopped
    // Volumes above 1 are cut to 1.
    src->SetVolume(3);
    EXPECT_EQ(src->volume(), 1);

    wk::Log::Capture cap;
    src->SetOutput("Nowhere");
    EXPECT_FLOAT_EQ(src->EffectiveGain(), 1);  // through Master
    // A second player with the same unknown group adds no second line.
    engine.CreateObject("Other").AddComponent<wk::AudioSource>()->SetOutput("Nowhere");
    EXPECT_EQ(cap.Lines(), std::vector<std::string>{
                               "Audio: no mixer group \"Nowhere\", playing through Master"});
}
