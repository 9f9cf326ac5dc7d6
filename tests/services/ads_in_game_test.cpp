// The ads manager in the shipped main scene: an interstitial from the win screen and the
// rewarded videos for "skip" and "star", played through the real screens and ad panels.
#include <gtest/gtest.h>

#include "level/level_framing.h"
#include "level/universe.h"
#include "menus/award_gui.h"
#include "menus/in_level_fixture.h"
#include "platform/core/paths.h"
#include "platform/core/prefab.h"
#include "platform/render/camera.h"
#include "platform/sdk/ad_network.h"
#include "platform/sdk/ad_panels.h"
#include "platform/sdk/services.h"
#include "platform/ui/rect_transform.h"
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

// The skip screen stops play while it asks; a video closed before it pays gives play back.
TEST_F(AdsInGameTest, TheSkipScreensVideoClosedEarlyLetsTheLevelPlayOn) {
    StartWithAds();
    Universe& level = Enter(5);
    ASSERT_TRUE(RunUntil(5, [&] { return Ads().IsRewardedVideoReady(); }));
    MenuManager::Show(Menus().skipMenu);
    Run(1);
    EXPECT_FALSE(level.canTap);
    Press("Canvas/SkipMenu/BT_OK");
    Run(1);
    ASSERT_EQ(net().panel(), Panel::Rewarded);
    ASSERT_TRUE(PressAd("Rewarded/BT_Close"));
    Run(0.5);
    EXPECT_FALSE(Menus().winMenu->gameObject().activeSelf());
    EXPECT_TRUE(level.canTap);
    EXPECT_EQ(TimeScale(), 1);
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

// The level stays in the part of the window that neither the bar nor the banner covers: the
// first level's hint bubble stands at the top of its picture.
TEST_F(AdsInGameTest, UnderABannerTheLevelWidensToStayBelowTheBannerAndTheBar) {
    StartMain();
    struct View {
        float size, top, uncoveredTop;  // world units
    };
    // `covered`: the share of the window's height over the level (the bar's 0.12 of it, and the
    // banner's height in a 600-unit interface).
    auto view = [&](float covered) {
        Universe& u = Enter(1, wk::ReadJsonFile(wk::paths::Assets() / "levels" / "Level_1_1.json"));
        const wk::Camera& camera = *u.gameObject().GetComponent<wk::Camera>();
        const float viewTop = u.gameObject().localPosition.y + camera.size;
        return View{camera.size, DrawnBounds(camera)->max.y, viewTop - 2 * camera.size * covered};
    };
    const View plain = view(0.12f);
    EXPECT_LE(plain.top, plain.uncoveredTop + 1e-3f);
    Ads().ShowBanner();
    ASSERT_GT(Ads().GetBannerYSize(), 0);
    const View raised = view(0.12f + Ads().GetBannerYSize() / 600);
    EXPECT_GT(raised.size, plain.size);
    EXPECT_LE(raised.top, raised.uncoveredTop + 1e-3f);
}

// The award pop-up drops from the top of the window: under a banner it comes down below it.
TEST_F(AdsInGameTest, TheAwardPopUpComesDownBelowTheBanner) {
    StartMain();
    AwardGUI& popup = *Menus().awardGUI;
    const auto* rect = popup.gameObject().GetComponent<wk::RectTransform>();
    ASSERT_TRUE(rect);
    auto topEdge = [&] {  // below the window's top, interface units (negative downwards)
        return rect->anchoredPosition().y + rect->sizeDelta().y * (1 - rect->pivot().y);
    };
    popup.ShowAward("Award unlocked!", "Sand Digger", "award_sand");
    Run(0.5);
    const float plain = topEdge();
    Ads().ShowBanner();
    const float banner = Ads().GetBannerYSize();
    ASSERT_GT(banner, 0);
    Run(0.1);
    EXPECT_NEAR(topEdge(), plain - banner, 0.5f);
    EXPECT_LE(topEdge(), -banner);
}

}  // namespace
