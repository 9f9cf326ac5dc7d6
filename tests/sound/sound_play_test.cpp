/*
 * Checks how SoundPlay picks a numbered variant of a clip, and how it starts sounds from scene
 * data and from operations called by name. The first test feeds the two suffix functions every
 * draw from 0 to 99. The later ones run an engine and judge the result by the effect objects in
 * the manager's soundClips_ch1. The fixture base seeds the random source, so sampled shares repeat
 * from run to run.
 */
#include "sound/sound_play.h"

#include <map>

#include "platform/core/event.h"
#include "sound/sound_test_support.h"

TEST(SoundPlaySuffix, ShareOfEachSuffixOverAllDraws) {
    std::map<int, int> rnd, rnd2;
    for (int r = 0; r < 100; ++r) {
        ++rnd[SoundPlay::RndSuffix(r)];
        ++rnd2[SoundPlay::Rnd2Suffix(r)];
    }
    EXPECT_EQ(rnd, (std::map<int, int>{{1, 34}, {2, 33}, {3, 33}}));
    // The counts add up to all 100 draws (16 + 12 + 15 + 15 + 42). Key 2 is absent, so map
    // equality also proves that no draw gives suffix 2.
    EXPECT_EQ(rnd2, (std::map<int, int>{{1, 16}, {3, 12}, {4, 15}, {5, 15}, {6, 42}}));
}

class SoundPlayTest : public SoundTest {
  protected:
    // Names of the effect objects made, counted.
    std::map<std::string, int> Made(SoundManager& m) {
        std::map<std::string, int> out;
        for (auto& h : m.soundClips_ch1) ++out[h->name];
        return out;
    }
};

TEST_F(SoundPlayTest, PlaySoundRnd2NeverGivesSuffix2) {
    SoundManager& m = LoadManager();
    auto* play = engine.CreateObject("Hitter").AddComponent<SoundPlay>();
    std::map<std::string, int> total;
    const int draws = 2000;
    for (int batch = 0; batch < draws / 100; ++batch) {
        for (int i = 0; i < 100; ++i) play->PlaySoundRnd2("hit");
        // Each batch is counted before ClearSounds; without the clearing, its objects would be
        // counted again in the next batch.
        for (auto& [name, n] : Made(m)) total[name] += n;
        m.ClearSounds();
    }
    EXPECT_EQ(total.count("sound_hit2"), 0u);
    for (const char* seen : {"sound_hit1", "sound_hit3", "sound_hit4", "sound_hit5", "sound_hit6"})
        EXPECT_GT(total[seen], 0) << seen;
    // For a share of 0.42 over 2000 draws the standard deviation is about 0.011, so 0.04 leaves
    // more than three of them either side.
    EXPECT_NEAR(total["sound_hit6"] / double(draws), 0.42, 0.04);

    for (int i = 0; i < 300; ++i) play->PlaySoundRnd("hit");
    auto rnd = Made(m);
    EXPECT_EQ(rnd.size(), 3u);  // hit1, hit2, hit3 only
    EXPECT_GT(rnd["sound_hit2"], 0);
}

TEST_F(SoundPlayTest, PlaysOnStartAndThroughBoundOperations) {
    SoundManager& m = LoadManager();
    engine.LoadSceneFromJson("Level", nlohmann::json::parse(R"({"objects": [
        {"name": "Fan", "components": [{"type": "SoundPlay", "soundName": "fx",
                                        "playOnAwake": true, "loop": true}]},
        {"name": "Quiet", "components": [{"type": "SoundPlay", "soundName": "fx"}]}]})"),
                             "Level.json");
    engine.Frame();
    // Only Fan sets playOnAwake, so a second object here would mean that Quiet had played unasked.
    ASSERT_EQ(m.soundClips_ch1.size(), 1u);
    EXPECT_TRUE(Player(m.soundClips_ch1[0])->loop());
    EXPECT_EQ(Player(m.soundClips_ch1[0])->output(), "Effects1");
    m.ClearSounds();

    wk::GameObject& quiet = *engine.Find("Quiet");
    wk::CallOperation(quiet, "PlaySound");  // no name: its own soundName
    wk::CallOperation(quiet, "PlaySound", "short");
    ASSERT_EQ(m.soundClips_ch1.size(), 2u);
    EXPECT_EQ(m.soundClips_ch1[0]->name, "sound_fx");
    EXPECT_EQ(m.soundClips_ch1[1]->name, "sound_short");
    EXPECT_FALSE(Player(m.soundClips_ch1[0])->loop());
    EXPECT_EQ(Cell(m.soundClips_ch1[1])->ID, "sound");
}

TEST_F(SoundPlayTest, WithoutAManagerItIsSilent) {
    engine.LoadSceneFromJson("Level", nlohmann::json::parse(R"({"objects": [
        {"name": "Fan", "components": [{"type": "SoundPlay", "soundName": "fx",
                                        "playOnAwake": true}]}]})"),
                             "Level.json");
    engine.Frame();
    wk::GameObject& fan = *engine.Find("Fan");
    for (const char* op : {"PlaySound", "PlaySoundRnd", "PlaySoundRnd2"})
        EXPECT_EQ(wk::CallOperation(fan, op, "hit"), 1) << op;
    int objects = 0;
    engine.ForEachObject([&](wk::GameObject&) { ++objects; });
    // Fan itself is the one object: playing without a manager must not leave effect objects in the
    // scene.
    EXPECT_EQ(objects, 1);
}
