#include "sound/sound_button.h"

#include "platform/core/event.h"
#include "sound/sound_test_support.h"

namespace {

// A manager and a sound button with its three icons; `buttonFirst` puts the button ahead of the
// manager in the scene.
nlohmann::json ButtonScene(nlohmann::json scene, bool buttonFirst) {
    nlohmann::json button = {
        {"name", "SoundBtn"},
        {"components",
         {{{"type", "SoundButton"},
           {"iconMusic", "./Music"},
           {"iconSound", "./Sound"},
           {"iconMute", "./Mute"}}}},
        {"children", {{{"name", "Music"}}, {{"name", "Sound"}}, {{"name", "Mute"}}}}};
    auto& objects = scene["objects"];
    objects.insert(buttonFirst ? objects.begin() : objects.end(), button);
    return scene;
}

}  // namespace

class SoundButtonTest : public SoundTest {
  protected:
    void Load(bool buttonFirst) {
        engine.LoadSceneFromJson("Main", ButtonScene(ManagerScene(), buttonFirst), "Main.json",
                                 wk::LoadMode::Single);
        engine.Frame();
        button = engine.Find("SoundBtn");
        ASSERT_NE(button, nullptr);
    }
    // The names of the icons shown.
    std::string Shown() const {
        std::string out;
        for (const char* icon : {"Music", "Sound", "Mute"})
            if (button->Find(icon)->activeSelf()) out += std::string(out.empty() ? "" : "+") + icon;
        return out;
    }
    wk::GameObject* button = nullptr;
};

TEST_F(SoundButtonTest, ThreePressesComeBackToAllOn) {
    Load(false);
    SoundManager& m = *SoundManager::instance;
    EXPECT_EQ(Shown(), "Music");
    struct Step {
        bool musicMute, sfxMute;
        const char* shown;
        std::size_t clicks;  // the press's own click
    };
    const Step steps[] = {
        {true, false, "Sound", 1}, {true, true, "Mute", 0}, {false, false, "Music", 1}};
    int press = 0;
    for (const auto& s : steps) {
        ++press;
        // Pressed the way the interface button will: through its bound operation.
        ASSERT_EQ(wk::CallOperation(*button, "BT_Click"), 1);
        EXPECT_EQ(m.musicMute, s.musicMute) << "press " << press;
        EXPECT_EQ(m.sfxMute, s.sfxMute) << "press " << press;
        // The file holds the two switches and nothing else, as each press left them.
        EXPECT_EQ(Stored(), (Keys{{"music", s.musicMute}, {"sfx", s.sfxMute}}))
            << "press " << press;
        EXPECT_EQ(Shown(), s.shown) << "press " << press;
        EXPECT_EQ(m.soundClips_ch3.size(), s.clicks) << "press " << press;
        m.ClearSounds();
    }
    EXPECT_EQ(Param("VolumeMusic"), 0);
    EXPECT_EQ(Param("VolumeSFX"), 0);
}

// Each state of the cycle, the store closed and opened again, holds for the next manager.
TEST_F(SoundButtonTest, EveryStateOfTheCycleOutlivesTheStore) {
    struct Step {
        int music, sfx;
        const char* shown;
    };
    const Step steps[] = {{1, 0, "Sound"}, {1, 1, "Mute"}, {0, 0, "Music"}};
    Load(false);
    EXPECT_EQ(Stored(), (Keys{{"music", 0}, {"sfx", 0}}));  // the manager's start writes both
    for (const auto& s : steps) {
        SCOPED_TRACE(s.shown);
        ASSERT_EQ(wk::CallOperation(*button, "BT_Click"), 1);
        engine.Destroy(&SoundManager::instance->gameObject());
        engine.prefs().Close();
        engine.prefs().Open(prefsFile);
        Load(false);
        SoundManager& m = *SoundManager::instance;
        EXPECT_EQ(m.musicMute, s.music == 1);
        EXPECT_EQ(m.sfxMute, s.sfx == 1);
        EXPECT_EQ(Param("VolumeMusic"), s.music ? -80 : 0);
        EXPECT_EQ(Param("VolumeSFX"), s.sfx ? -80 : 0);
        EXPECT_EQ(Shown(), s.shown);
        EXPECT_EQ(Stored(), (Keys{{"music", s.music}, {"sfx", s.sfx}}));
    }
}

TEST_F(SoundButtonTest, ShowsTheStoredSwitchesWhenEnabled) {
    StoreSwitches(1, 0);
    Load(true);  // the button's enable runs after the manager has read the switches
    EXPECT_EQ(Shown(), "Sound");

    SoundManager& m = *SoundManager::instance;
    m.MuteSFX();
    button->SetActive(false);
    button->SetActive(true);
    EXPECT_EQ(Shown(), "Mute");

    // Music on with effects muted: a state the button never makes; the icons stay.
    m.UnMuteMusic();
    button->SetActive(false);
    button->SetActive(true);
    EXPECT_EQ(Shown(), "Mute");
    auto* b = button->GetComponent<SoundButton>();
    for (int bad : {-1, 3}) b->SetMute(bad);
    EXPECT_EQ(Shown(), "Mute");
}

TEST_F(SoundTest, SoundButtonWithoutAManagerDoesNothing) {
    auto& obj = engine.CreateObject("SoundBtn");
    auto& icon = engine.CreateObject("Icon", &obj);
    auto* b = obj.AddComponent<SoundButton>();
    b->iconMusic = &icon;
    b->BT_Click();
    b->ManualUpdate();
    EXPECT_TRUE(icon.activeSelf());
    EXPECT_TRUE(engine.prefs().Keys().empty());
    EXPECT_TRUE(Stored().empty());
}
