/*
 * Drives a SoundManager loaded from a scene and checks music, effects and the stored mute switches
 * on the engine's virtual clock. Music plays on one lasting source, while each effect is an object
 * of its own whose handle sits in the list of its channel. A sweep in each frame removes effects
 * that have ended or been stopped, except those held by a pause, so many checks need a frame
 * between the call and the result. The switches go both to the preference file and to the mixer's
 * volume parameters. Handles turn null once their object is destroyed, which is how the tests see
 * a removal.
 */
#include <map>

#include "sound/sound_test_support.h"

using wk::GameObject;
using wk::Handle;

// The reference m stays valid across the Single load because the first manager outlives it. The
// later checks compare addresses, so a new manager or source that merely looks the same would
// fail.
TEST_F(SoundTest, ManagerSurvivesLoadsAndASecondOneDestroysItself) {
    SoundManager& m = LoadManager();
    wk::AudioSource* music = m.musicAudioOut.get();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->gameObject().name, "Music");
    EXPECT_EQ(music->gameObject().parent(), &m.gameObject());
    EXPECT_EQ(music->output(), "Music");
    EXPECT_NE(music->gameObject().GetComponent<SoundCell>(), nullptr);
    m.PlayMusic("music", false);
    engine.RunFor(0.5);

    // The main scene loaded again brings a second manager.
    engine.LoadSceneFromJson("Main", ManagerScene(), "Main.json", wk::LoadMode::Single);
    // The second manager needs this frame to remove itself before the managers are counted.
    engine.Frame();
    int managers = 0;
    engine.ForEachObject(
        [&](GameObject& o) { managers += o.GetComponent<SoundManager>() != nullptr; });
    EXPECT_EQ(managers, 1);
    EXPECT_EQ(SoundManager::instance.get(), &m);
    EXPECT_EQ(m.musicAudioOut.get(), music);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(music->clip().name(), "music");
}

// The second argument of PlayMusic makes no difference to looping here: with false, the 2 s clip
// is still playing after 5 s. An unknown name does not leave the old track running but stops it.
TEST_F(SoundTest, MusicAlwaysLoopsAndAnUnknownNameStopsIt) {
    SoundManager& m = LoadManager();
    wk::AudioSource& music = *m.musicAudioOut;
    m.PlayMusic("music", false);
    engine.RunFor(5);  // well past the 2 s clip
    EXPECT_TRUE(music.isPlaying());

    m.PlayMusic("gameMusic", false);
    EXPECT_EQ(music.clip().name(), "gameMusic");
    EXPECT_TRUE(music.isPlaying());
    m.PlayMusic("noSuchMusic", true);
    EXPECT_FALSE(music.isPlaying());

    m.PlayMusic("music", true);
    m.StopMusic();
    EXPECT_FALSE(music.isPlaying());
}

// The two checks bracket the 2 s delay: silent at 1.9 s, playing at 2.1 s.
TEST_F(SoundTest, StartMusicAfterTheDelayOfGameTime) {
    SoundManager& m = LoadManager(
        {{"playMusicOnStart", true}, {"deleayPlayMusicOnStart", 2}, {"startMusic", "gameMusic"}});
    engine.RunFor(1.9);
    EXPECT_FALSE(m.musicAudioOut->isPlaying());
    engine.RunFor(0.2);
    EXPECT_TRUE(m.musicAudioOut->isPlaying());
    EXPECT_EQ(m.musicAudioOut->clip().name(), "gameMusic");
}

// Three effects of different lengths end by themselves and two looping ones do not. The loops
// differ only in their ID, so that stopping "sound" can be told from stopping everything.
TEST_F(SoundTest, FinishedEffectsLeaveInTheFrameAfterTheyEndAndLoopsStayUntilStopped) {
    SoundManager& m = LoadManager();
    const std::pair<const char*, double> once[] = {{"short", 0.2}, {"medium", 0.35}, {"fx", 0.5}};
    double start = Now();
    for (auto& [name, length] : once) m.PlayFX(name, SoundFXChannel::First, false, "sound", {}, 1);
    m.PlayFX("fx", SoundFXChannel::First, true, "sound", {}, 1);
    m.PlayFX("fx", SoundFXChannel::First, true, "other", {}, 1);
    ASSERT_EQ(m.soundClips_ch1.size(), 5u);
    // A copy, because the manager's list shrinks as effects go; indexes 0 to 4 here keep meaning
    // the same effects.
    std::vector<Handle<GameObject>> made = m.soundClips_ch1;

    // Holds the time on both sides of the frame in which each handle turned null.
    std::map<std::size_t, std::pair<double, double>> gone;  // index → (frame before, frame of)
    while (Now() - start < 1.5) {
        double before = Now();
        engine.Frame();
        for (std::size_t i = 0; i < made.size(); ++i)
            if (!made[i] && !gone.count(i)) gone[i] = {before - start, Now() - start};
    }
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(gone.count(i)) << once[i].first;
        // Together these two checks pin the removal to the first frame that reaches the end of the
        // clip. For "short", that frame must begin before 0.2 s and finish at 0.2 s or later; the
        // 1e-9 allows for rounding in the summed frame times.
        EXPECT_LT(gone[i].first, once[i].second) << once[i].first;
        EXPECT_GE(gone[i].second, once[i].second - 1e-9) << once[i].first;
    }
    ASSERT_EQ(m.soundClips_ch1.size(), 2u);  // survivors keep their order
    EXPECT_EQ(m.soundClips_ch1[0], made[3]);
    EXPECT_EQ(m.soundClips_ch1[1], made[4]);

    // Stopping goes by ID and only marks the cell, so the object is still there until the next
    // frame's sweep.
    m.StopFX("sound");
    ASSERT_TRUE(made[3] && made[4]);
    EXPECT_TRUE(Cell(made[3])->stoped);
    EXPECT_FALSE(Cell(made[4])->stoped);
    EXPECT_TRUE(made[3]);  // removed by the next sweep
    engine.Frame();
    EXPECT_FALSE(made[3]);
    ASSERT_EQ(m.soundClips_ch1.size(), 1u);
    EXPECT_EQ(m.soundClips_ch1[0], made[4]);
    SoundManager::StopAllSfx();
    engine.Frame();
    EXPECT_TRUE(m.soundClips_ch1.empty());
}

// Only the third channel keeps playing through a pause. The first two must stay alive although
// more time passes than their clips last, and then play just the part that was left.
TEST_F(SoundTest, PauseHoldsFirstAndSecondButNotThird) {
    SoundManager& m = LoadManager();
    const double dt = engine.virtualFrameDelta;
    m.PlayMusic("music", false);
    const SoundFXChannel channels[] = {SoundFXChannel::First, SoundFXChannel::Second,
                                       SoundFXChannel::Third};
    for (auto ch : channels) m.PlayFX("fx", ch, false, "sound", {}, 1);  // 0.5 s each
    Handle<GameObject> first = m.soundClips_ch1.at(0), second = m.soundClips_ch2.at(0),
                       third = m.soundClips_ch3.at(0);
    double start = Now();
    engine.RunFor(0.2);

    // With game time stopped, the third effect must still end on schedule, so its removal cannot
    // depend on scaled time.
    engine.time().timeScale = 0;  // as around an advertisement
    m.Pause(true);
    double pausedAt = Now() - start;
    EXPECT_FALSE(m.musicAudioOut->isPlaying());
    double thirdGone = -1;
    for (int i = 0; i < 60; ++i) {
        engine.Frame();
        if (!third && thirdGone < 0) thirdGone = Now() - start;
    }
    EXPECT_GE(thirdGone, 0.5 - 1e-9);  // it played on and went when it ended
    // Gone within one frame of its end, so neither the pause nor the stopped game time delayed the
    // sweep.
    EXPECT_LT(thirdGone, 0.5 + dt);
    for (const auto& held : {first, second}) {
        ASSERT_TRUE(held);
        EXPECT_TRUE(Cell(held)->pause);
        EXPECT_FALSE(Player(held)->isPlaying());
    }

    m.Pause(false);
    engine.time().timeScale = 1;
    EXPECT_TRUE(m.musicAudioOut->isPlaying());
    double released = Now();
    // They continue from where they were: about 0.3 s are left, not a fresh 0.5 s.
    double left = 0.5 - pausedAt;
    // With the pause at about 0.2 s, some 0.3 s remain. Two frames short of that both effects must
    // still exist, and four frames later, two past the end, both must be gone. An effect restarted
    // from zero would still be playing then.
    engine.RunFor(left - 2 * dt);
    EXPECT_TRUE(first && second);
    engine.RunFor(4 * dt);
    EXPECT_FALSE(first || second);
    EXPECT_LE(Now() - released, left + 2 * dt + 1e-9);
    EXPECT_TRUE(m.soundClips_ch1.empty() && m.soundClips_ch2.empty() && m.soundClips_ch3.empty());
}

// The sweep passes over held effects even when they are marked as stopped. The mark is kept, so
// the first frame after the release removes the object. The effect loops, so it could not have
// ended by itself.
TEST_F(SoundTest, AnEffectStoppedWhileHeldGoesOnlyAfterRelease) {
    SoundManager& m = LoadManager();
    m.PlayFX("fx", SoundFXChannel::First, true, "sound", {}, 1);
    Handle<GameObject> fx = m.soundClips_ch1.at(0);
    m.Pause(true);
    engine.Frame();
    ASSERT_TRUE(fx);
    m.StopFX("sound");
    EXPECT_TRUE(Cell(fx)->stoped);
    engine.RunFor(1);
    EXPECT_TRUE(fx);
    EXPECT_EQ(m.soundClips_ch1.size(), 1u);
    m.Pause(false);
    engine.Frame();
    EXPECT_FALSE(fx);
    EXPECT_TRUE(m.soundClips_ch1.empty());
}

// Unlike StopFX, ClearSounds waits for no sweep: the handles are null and the lists empty with no
// frame in between. It also ignores the pause, which here holds the first two channels.
TEST_F(SoundTest, ClearSoundsRemovesLoopingAndHeldEffectsAtOnce) {
    SoundManager& m = LoadManager();
    m.PlayFX("fx", SoundFXChannel::First, true, "sound", {}, 1);
    m.PlayFX("fx", SoundFXChannel::Second, false, "sound", {}, 1);
    m.PlayFX("fx", SoundFXChannel::Third, true, "sound", {}, 1);
    m.Pause(true);
    engine.Frame();
    std::vector<Handle<GameObject>> all = {m.soundClips_ch1.at(0), m.soundClips_ch2.at(0),
                                           m.soundClips_ch3.at(0)};
    ASSERT_TRUE(all[1] && Cell(all[1])->pause);
    m.ClearSounds();
    for (auto& h : all) EXPECT_FALSE(h);
    EXPECT_TRUE(m.soundClips_ch1.empty() && m.soundClips_ch2.empty() && m.soundClips_ch3.empty());
    EXPECT_TRUE(m.musicAudioOut);  // music is not an effect
}

TEST_F(SoundTest, ChannelNumbersGroupsAndPlacement) {
    // Without a manager every static entry point is a silent no-op.
    SoundManager::PlaySfx("fx", 1, "sound", false, 1);
    SoundManager::PlaySfxAtPoint("fx", {1, 2, 3}, 1);
    SoundManager::Click();
    SoundManager::StopSfx("sound");
    SoundManager::StopAllSfx();
    int objects = 0;
    // Counts objects of every kind, so an effect created without a manager would show up here.
    engine.ForEachObject([&](GameObject&) { ++objects; });
    EXPECT_EQ(objects, 0);

    SoundManager& m = LoadManager();
    // Moved away from the origin so that a child placed at local zero would show up at (10, 0) and
    // fail the world position check below.
    m.gameObject().SetPosition({10, 0});
    struct Case {
        int number;
        std::vector<Handle<GameObject>>* list;
        const char* group;
        bool underManager;
    };
    // Only channel 2 puts its effects under the manager; the others have no such parent. Each
    // number also selects its own list and mixer group.
    const Case cases[] = {{1, &m.soundClips_ch1, "Effects1", false},
                          {2, &m.soundClips_ch2, "Effects2", true},
                          {3, &m.soundClips_ch3, "Interface", false}};
    for (const auto& c : cases) {
        SoundManager::PlaySfx("MoveOut", 0.5f, "id" + std::to_string(c.number), false, c.number);
        ASSERT_EQ(c.list->size(), 1u) << c.number;
        GameObject& o = *c.list->front();
        EXPECT_EQ(o.name, "sound_MoveOut");
        EXPECT_EQ(o.parent() == &m.gameObject(), c.underManager) << c.number;
        EXPECT_EQ(o.Position(), wk::Vec2(0, 0)) << c.number;  // world position, even as a child
        EXPECT_EQ(Player(c.list->front())->output(), c.group);
        EXPECT_FLOAT_EQ(Player(c.list->front())->volume(), 0.5f);
        EXPECT_EQ(Cell(c.list->front())->ID, "id" + std::to_string(c.number));
        EXPECT_TRUE(Player(c.list->front())->isPlaying());
    }
    // Numbers outside 1 to 3 and unknown clip names create nothing, so the total stays at the
    // three effects from the loop.
    for (int bad : {0, 4, -1}) SoundManager::PlaySfx("fx", 1, "sound", false, bad);
    m.PlayFX("noSuchClip", SoundFXChannel::First, false, "sound", {}, 1);
    EXPECT_EQ(m.soundClips_ch1.size() + m.soundClips_ch2.size() + m.soundClips_ch3.size(), 3u);

    // This entry point takes no channel, ID or loop flag: the effect goes to channel 1 with the ID
    // "sound" and does not loop. The first two coordinates become the position and the third
    // becomes z.
    SoundManager::PlaySfxAtPoint("fx", {1, 2, 3}, 0.25f);
    ASSERT_EQ(m.soundClips_ch1.size(), 2u);
    GameObject& at = *m.soundClips_ch1.back();
    EXPECT_EQ(at.Position(), wk::Vec2(1, 2));
    EXPECT_EQ(at.z, 3);
    EXPECT_EQ(Cell(m.soundClips_ch1.back())->ID, "sound");
    EXPECT_FALSE(Player(m.soundClips_ch1.back())->loop());
}

// The object is destroyed by the scene load and not by the manager, which leaves a null handle in
// its list. The next sweep has to drop it without touching the object, and the channel must still
// work for a new effect.
TEST_F(SoundTest, EffectsDestroyedWithTheirSceneAreDropped) {
    SoundManager& m = LoadManager();
    m.PlayFX("fx", SoundFXChannel::First, true, "sound", {}, 1);  // at the top of the main scene
    Handle<GameObject> fx = m.soundClips_ch1.at(0);
    engine.LoadSceneFromJson("Other", {{"objects", nlohmann::json::array()}}, "Other.json",
                             wk::LoadMode::Single);
    EXPECT_FALSE(fx);
    engine.Frame();
    EXPECT_TRUE(m.soundClips_ch1.empty());
    m.PlayFX("short", SoundFXChannel::First, false, "sound", {}, 1);
    engine.RunFor(0.3);
    EXPECT_TRUE(m.soundClips_ch1.empty());
}

// ------------------------------------------------------------------ stored switches

class StoredSwitches : public SoundTest,
                       public ::testing::WithParamInterface<std::pair<int, int>> {};

// The switches are stored before the manager loads, so this covers what launch makes of them: the
// flags, the mixer at -80 dB for muted or 0 dB for open, and a file holding exactly the two keys.
TEST_P(StoredSwitches, HoldFromTheFirstFrame) {
    auto [music, sfx] = GetParam();
    StoreSwitches(music, sfx);
    SoundManager& m = LoadManager();
    engine.Frame();
    EXPECT_EQ(m.musicMute, music != 0);
    EXPECT_EQ(m.sfxMute, sfx != 0);
    EXPECT_EQ(Param("VolumeMusic"), music ? -80 : 0);
    EXPECT_EQ(Param("VolumeSFX"), sfx ? -80 : 0);
    EXPECT_EQ(Stored(), (Keys{{"music", music}, {"sfx", sfx}}));

    SoundManager::Click();
    // Click looks at the effects switch itself and creates nothing while muted, unlike the direct
    // PlayFX call that follows.
    EXPECT_EQ(m.soundClips_ch3.size(), sfx ? 0u : 1u);
    // Played directly, an effect is still made; the mixer silences it.
    m.PlayFX("fx", SoundFXChannel::First, false, "sound", {}, 1);
    ASSERT_EQ(m.soundClips_ch1.size(), 1u);
    EXPECT_EQ(Player(m.soundClips_ch1[0])->EffectiveGain(), sfx ? 0 : 1);
    m.PlayMusic("music", true);
    EXPECT_EQ(m.musicAudioOut->EffectiveGain(), music ? 0 : 1);
}

// All four combinations, including music on with effects muted.
INSTANTIATE_TEST_SUITE_P(MusicAndSfx, StoredSwitches,
                         ::testing::Values(std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1},
                                           std::pair{1, 1}));

// Each switch writes its own key through to the file, and launch rewrites any non-zero as 1.
TEST_F(SoundTest, EachSwitchWritesItsKeyToTheFile) {
    // Neither value is 0 or 1, yet both count as muted, and the file then reads 1 for each.
    StoreSwitches(2, -1);
    SoundManager& m = LoadManager();
    EXPECT_TRUE(m.musicMute);
    EXPECT_TRUE(m.sfxMute);
    EXPECT_EQ(Stored(), (Keys{{"music", 1}, {"sfx", 1}}));
    struct Op {
        const char* name;
        void (SoundManager::*apply)();
        Keys stored;
        const char* param;
        float dB;
    };
    // The order matters, since each row's stored state builds on the row before. Starting from
    // music 1 and sfx 1, the rows lead through 0/1, 0/0 and 0/1 back to 1/1. Each one changes a
    // single key, so a switch that also wrote the other key would be noticed.
    const Op ops[] = {
        {"UnMuteMusic", &SoundManager::UnMuteMusic, {{"music", 0}, {"sfx", 1}}, "VolumeMusic", 0},
        {"UnMuteSFX", &SoundManager::UnMuteSFX, {{"music", 0}, {"sfx", 0}}, "VolumeSFX", 0},
        {"MuteSFX", &SoundManager::MuteSFX, {{"music", 0}, {"sfx", 1}}, "VolumeSFX", -80},
        {"MuteMusic", &SoundManager::MuteMusic, {{"music", 1}, {"sfx", 1}}, "VolumeMusic", -80},
    };
    for (const Op& op : ops) {
        SCOPED_TRACE(op.name);
        (m.*op.apply)();
        EXPECT_EQ(m.musicMute, op.stored.at("music") == 1);
        EXPECT_EQ(m.sfxMute, op.stored.at("sfx") == 1);
        EXPECT_EQ(Param(op.param), op.dB);
        EXPECT_EQ(Stored(), op.stored);
    }
}
