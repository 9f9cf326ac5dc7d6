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
        EXPECT_EQ(SoundPrefs::GetInt("music"), s.musicMute ? 1 : 0) << "press " << press;
        EXPECT_EQ(SoundPrefs::GetInt("sfx"), s.sfxMute ? 1 : 0) << "press " << press;
        EXPECT_EQ(Shown(), s.shown) << "press " << press;
        EXPECT_EQ(m.soundClips_ch3.size(), s.clicks) << "press " << press;
        m.ClearSounds();
    }
    EXPECT_EQ(Param("VolumeMusic"), 0);
    EXPECT_EQ(Param("VolumeSFX"), 0);
    EXPECT_EQ(prefs, (std::map<std::string, int>{{"music", 0}, {"sfx", 0}}));
}

TEST_F(SoundButtonTest, ShowsTheStoredSwitchesWhenEnabled) {
    SoundPrefs::SetInt("music", 1);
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
    EXPECT_EQ(SoundPrefs::GetInt("music"), 0);
}
