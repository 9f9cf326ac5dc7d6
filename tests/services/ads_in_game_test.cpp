// The ads manager in the shipped main scene: an interstitial from the win screen and the
// rewarded videos for "skip" and "star", played through the real screens and ad panels.
#include <gtest/gtest.h>

#include "menus/in_level_fixture.h"
#include "platform/render/camera.h"
#include "platform/sdk/ad_network.h"
#include "platform/sdk/ad_panels.h"
#include "platform/sdk/services.h"
#include "services/ads_manager.h"
#include "sound/sound_manager.h"

namespace {

using Panel = wk::AdNetwork::Panel;

class AdsInGameTest : public inleveltest::InLevelTest {
  protected:
    AdsInGameTest() {
        wk::Services::Of(engine).SetConfig(wk::ServiceConfig::Load(
            wk::paths::Assets() / "config" / "services.json", "/nonexistent"));
        net().settings().closeAfterSeconds = 3;
        net().settings().rewardedSeconds = 10;
    }
    wk::AdNetwork& net() { return wk::AdNetwork::Of(engine); }
    AdsManager& Ads() { return *AdsManager::instance; }
    // The main scene with the network up (no remote switch: the eleventh poll) and both ads in.
    void StartWithAds() {
        StartMain();
        RunUntil(20, [&] {
            return Ads().isAdsInited && net().IsInterstitialReady(Ads().InterstitialAdUnitId) &&
                   net().IsRewardedAdReady(Ads().RewardedAdUnitId);
        });
        ASSERT_TRUE(Ads().IsRewardedVideoReady());
    }
    bool PressAd(const std::string& path) {
        wk::Scene* s = engine.FindScene(wk::AdPanels::kScene);
        wk::GameObject* o = s ? s->Find("AdCanvas/" + path) : nullptr;
        auto* b = o && o->activeInHierarchy() ? o->GetComponent<wk::Button>() : nullptr;
        return b && b->Press();
    }
    bool MusicHeld() {
        wk::AudioSource* music = SoundManager::instance->musicAudioOut.get();
        return music && music->isPaused();
    }
    bool HalfCover() { return Menus().halfShutter->gameObject().activeSelf(); }
};

TEST_F(AdsInGameTest, InterstitialFromTheWinScreenPausesPlayAndGoesOnOnceClosed) {
    StartWithAds();
    Run(60);  // the first interstitial may show a minute after the network started
    WriteScene(GameManager::LevelSceneName(1, 6), inleveltest::TestLevel(false, 0));
    Enter(5);
    Win(true, true);
    GameManager& gm = *GameManager::instance;
    gm.timeScale = 0.5f;  // the "normal" scale the game manager keeps

    Press("Canvas/WinMenu/BT_Next");
    EXPECT_TRUE(HalfCover());  // while the question is settled
    engine.Frame();
    engine.Frame();
    ASSERT_EQ(net().panel(), Panel::Interstitial);
    EXPECT_EQ(TimeScale(), 0);
    EXPECT_TRUE(MusicHeld());
    EXPECT_EQ(gm.currentLevel, 5);  // waits for the ad

    Run(3.1);
    ASSERT_TRUE(PressAd("Interstitial/BT_Close"));
    engine.Frame();
    engine.Frame();
    EXPECT_FALSE(HalfCover());
    EXPECT_FALSE(MusicHeld());
    EXPECT_FLOAT_EQ(TimeScale(), 0.5);
    EXPECT_TRUE(RunUntil(5, [&] { return gm.currentLevel == 6 && Universe::instance; }));
}

TEST_F(AdsInGameTest, SkipVideoSkipsOnlyWhenWatchedToTheEnd) {
    StartWithAds();
    Enter(5);
    GameManager& gm = *GameManager::instance;
    gm.countOfRestarts = gm.countRestartsBeforeShowSkip;
    Run(0.1);
    ASSERT_TRUE(Bar().skipButton->activeSelf());

    Press("Canvas/GameMenu/BT_Skip");
    Run(4);
    ASSERT_EQ(net().panel(), Panel::Rewarded);
    EXPECT_EQ(TimeScale(), 0);
    ASSERT_TRUE(PressAd("Rewarded/BT_Close"));
    Run(12);
    EXPECT_FALSE(Menus().winMenu->gameObject().activeSelf());
    EXPECT_EQ(TimeScale(), 1);
    EXPECT_EQ(Saved(5), (std::array<int, 3>{0, 0, 0}));

    ASSERT_TRUE(RunUntil(5, [&] { return Ads().IsRewardedVideoReady(); }));
    Press("Canvas/GameMenu/BT_Skip");
    Run(10.5);
    EXPECT_TRUE(Menus().winMenu->gameObject().activeSelf());  // behind the video, paid
    ASSERT_TRUE(PressAd("Rewarded/BT_Close"));
    Run(0.2);
    EXPECT_TRUE(Menus().winMenu->gameObject().activeSelf());
    EXPECT_EQ(WinMenu::Current()->countOfStars, 0);
    EXPECT_EQ(Progress::LoadLevel(1, 6, "open"), 1);  // a pass that opens the next level
}

TEST_F(AdsInGameTest, StarVideoGivesTheExtraStar) {
    StartWithAds();
    Enter(5);
    WinMenu& win = Win(false, false);
    ASSERT_EQ(win.countOfStars, 1);
    ASSERT_TRUE(win.oneMoreStarMenu->activeSelf());

    Press("Canvas/WinMenu/OneMoreStar/BT_OneMoreStar");
    Run(10.5);
    EXPECT_EQ(win.countOfStars, 2);
    ASSERT_TRUE(PressAd("Rewarded/BT_Close"));
    Run(0.2);
    EXPECT_EQ(Saved(5), (std::array<int, 3>{1, 1, 0}));
}

TEST_F(AdsInGameTest, ABannerRaisesAndWidensTheLevelView) {
    StartMain();
    auto view = [&](int level) {
        Universe& u = Enter(level);
        return std::pair{u.gameObject().localPosition.y,
                         u.gameObject().GetComponent<wk::Camera>()->size};
    };
    const auto plain = view(5);
    Ads().ShowBanner();
    const auto raised = view(6);
    EXPECT_FLOAT_EQ(raised.first, plain.first + 1);
    EXPECT_GT(raised.second, plain.second);
}

}  // namespace
