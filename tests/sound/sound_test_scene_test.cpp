// The sound test scene: every clip button plays its clip, and the sound switch cycles.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/button.h"
#include "sound/sound_manager.h"
#include "support/temp_dir.h"

TEST(SoundTestScene, ClipButtonsPlayAndTheSwitchComesBackToAllOn) {
    wk::Log::Quiet quiet;
    testsupport::TempDir data;
    wk::Engine engine;
    // The store opens on a fresh scratch file before the scene loads, so no saved switches exist
    // at the start.
    engine.prefs().Open(data / "prefs.db");
    engine.LoadScene("SoundTest");
    engine.RunFor(0.1);
    ASSERT_TRUE(SoundManager::instance);
    SoundManager& sounds = *SoundManager::instance;

    auto press = [&](const std::string& path) {
        wk::GameObject* obj = engine.Find(path);
        // A fatal assertion in a lambda leaves only the lambda; the test goes on with its next
        // step.
        ASSERT_NE(obj, nullptr) << path;
        ASSERT_TRUE(obj->GetComponent<wk::Button>()->Press()) << path;
    };
    press("Canvas/Clip break_ice");
    press("Canvas/Clip ui_award");
    EXPECT_EQ(sounds.soundClips_ch1.size(), 2u);
    engine.RunFor(3);  // both end and the sweep removes them
    EXPECT_TRUE(sounds.soundClips_ch1.empty());

    // The stored pair, music then sfx, after each of three presses; the third sets both to 0.
    const int expected[][2] = {{1, 0}, {1, 1}, {0, 0}};
    for (const auto& [music, sfx] : expected) {
        press("Canvas/SoundButton");
        // A second store on the same file sees only what the press has already written out.
        wk::Prefs file(data / "prefs.db");
        EXPECT_EQ(file.Keys(), (std::vector<std::string>{"music", "sfx"}));
        EXPECT_EQ(file.GetInt("music"), music);
        EXPECT_EQ(file.GetInt("sfx"), sfx);
    }
}
