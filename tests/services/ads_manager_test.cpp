// The ads manager on the real ad network stand-in, headless on the virtual clock: pacing by
// count and by delay, the remote-switch polls, the load back-off, gifts and the banner.
#include "services/ads_manager.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/sdk/services.h"
#include "platform/ui/rect_transform.h"
#include "services/ads_banner_field.h"
#include "services/ads_banner_fixer.h"

namespace {

using nlohmann::json;
using Panel = wk::AdNetwork::Panel;

// Runs one AdsManager in a scene built from JSON, against the engine's own ad network. Make loads
// the scene and hooks the manager's events to `fired`, Settle runs the virtual clock until both
// ads are in, and Request plays one interstitial round. Tests then compare the order of names in
// `fired` with the manager's counter and timer.
class AdsManagerTest : public ::testing::Test {
  protected:
    AdsManagerTest() {
        wk::Services::Of(engine).SetConfig(wk::ServiceConfig::Load(
            wk::paths::Assets() / "config" / "services.json", "/nonexistent"));
        // Short times that the tests count on: a load takes half a second, an interstitial may be
        // closed after 2 seconds and a video pays after 5.
        net.settings().loadSeconds = 0.5;
        net.settings().closeAfterSeconds = 2;
        net.settings().rewardedSeconds = 5;
    }
    // A manager with these settings over the defaults; started and initialised unless it
    // waits for the remote switch.
    AdsManager& Make(json settings, bool settle = true) {
        json c = {{"type", "AdsManager"},
                  {"isVerbose", true},
                  {"getRemoteConfig", false},
                  {"rewardedItem",
                   {{{"Name", "skip"}, {"giftEvent", json::array()}},
                    {{"Name", "star"}, {"giftEvent", json::array()}}}}};
        // Make({}) passes a JSON null, which update() would reject, hence the test for an object.
        // Keys given here replace the default value whole, so a new rewardedItem would need two
        // entries for the listeners below.
        if (settings.is_object()) c.update(settings);
        // Single mode lets a test call Make again: the new scene takes the place of the old one,
        // and the instance is read only after the load.
        engine.LoadSceneFromJson("Ads", {{"objects", {{{"name", "Ads"}, {"components", {c}}}}}},
                                 "ads.json", wk::LoadMode::Single);
        AdsManager& m = *AdsManager::instance;
        m.next.AddListener([this] { fired.push_back("next"); });
        m.restart.AddListener([this] { fired.push_back("restart"); });
        m.exit.AddListener([this] { fired.push_back("exit"); });
        m.rewardedItem[0].giftEvent.AddListener([this] { fired.push_back("gift skip"); });
        m.rewardedItem[1].giftEvent.AddListener([this] { fired.push_back("gift star"); });
        m.showHalfShutter.AddListener([this] { fired.push_back("half show"); });
        m.hideHalfShutter.AddListener([this] { fired.push_back("half hide"); });
        // With the remote switch on, the network stays down until the polls end, so settling would
        // only use up seconds that those tests count.
        if (settle && !m.getRemoteConfig) Settle();
        return m;
    }
    AdsManager& M() { return *AdsManager::instance; }
    // Until the network is initialised and both ads are loaded (or a time is up).
    void Settle(double seconds = 5) {
        // Running out of time is not reported here; a test that needs the ads finds out from its
        // own checks.
        engine.RunFor(seconds, [&] {
            return M().isAdsInited && net.IsInterstitialReady(M().InterstitialAdUnitId) &&
                   net.IsRewardedAdReady(M().RewardedAdUnitId);
        });
    }
    // One request; true when it showed an ad (then closed once it may be, and reloaded).
    bool Request(StateAfterAd s) {
        // Cleared on each call, so that after a false return `fired` holds just this request's
        // events.
        fired.clear();
        M().ShowInterstitial(s);
        engine.Frame();
        if (net.panel() != Panel::Interstitial) return false;
        // The next, restart or exit event must not have come yet: it belongs after the close.
        EXPECT_EQ(fired, std::vector<std::string>{"half show"});  // waits for the ad
        engine.RunFor(net.settings().closeAfterSeconds);
        net.ClosePanel();
        engine.Frame();
        // Without the reload, the following request would find no ad and return false for the
        // wrong reason.
        Settle();
        return true;
    }

    // Members are built in this order: the log is quiet before the engine starts and stays so
    // until it is gone, and `net` needs the engine to exist.
    wk::Log::Quiet quiet;
    wk::Engine engine;
    wk::AdNetwork& net = wk::AdNetwork::Of(engine);
    std::vector<std::string> fired;
};

// Restart and Exit are asked in every round before Next. If either used up the count, an ad would
// come before the fifth round. Without an ad, the half shutter is shown and hidden and the event
// fires in the same request.
TEST_F(AdsManagerTest, CountModeShowsOnEveryFifthNextAndRestartOrExitNeverCount) {
    Make({{"typeDelay", "Count"}, {"adsCount", 5}});
    std::vector<int> shown;
    for (int i = 1; i <= 15; ++i) {
        EXPECT_FALSE(Request(StateAfterAd::Restart));
        EXPECT_EQ(fired, (std::vector<std::string>{"half show", "half hide", "restart"}));
        EXPECT_FALSE(Request(StateAfterAd::Exit));
        if (Request(StateAfterAd::Next)) shown.push_back(i);
    }
    EXPECT_EQ(shown, (std::vector<int>{5, 10, 15}));
}

TEST_F(AdsManagerTest, CountModeWithoutAReadyAdLeavesTheCounterWhereItStood) {
    Make({{"typeDelay", "Count"}, {"adsCount", 5}});
    for (int i = 0; i < 3; ++i) Request(StateAfterAd::Next);
    // The counter runs down from 5, and three requests without an ad leave 2.
    EXPECT_EQ(M().startAdsCount, 2);
    // Shown elsewhere: the interstitial unit is empty until it loads again.
    net.ScriptLoads(M().InterstitialAdUnitId, {wk::AdLoadOutcome::NoAnswer()});
    // Goes straight to the network, past the manager, so the ad is used up without touching the
    // counter. The load scripted above never answers, so the unit stays empty.
    net.ShowInterstitial(M().InterstitialAdUnitId);
    engine.RunFor(3);
    net.ClosePanel();
    M().CacheInterstitial();
    engine.RunFor(1);
    // Four requests are more than the 2 left, so a counter that still ran would pass the point
    // where an ad is due.
    for (int i = 0; i < 4; ++i) {
        fired.clear();
        M().ShowInterstitial(StateAfterAd::Next);
        EXPECT_EQ(fired, (std::vector<std::string>{"half show", "half hide", "next"}));
    }
    EXPECT_EQ(M().startAdsCount, 2);
}

TEST_F(AdsManagerTest, CountOfOneOrLessShowsOnEveryNext) {
    // Zero and negative counts must act like 1, with no round skipped.
    for (int count : {1, 0, -1}) {
        Make({{"typeDelay", "Count"}, {"adsCount", count}});
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(Request(StateAfterAd::Next)) << count << " " << i;
    }
}

TEST_F(AdsManagerTest, DelayModeCountsFromInitialisationAndThenFromTheClose) {
    Make({{"typeDelay", "Delay"}, {"adsDelay", 60}});
    const double start = engine.time().realtime;  // settled within a second of the start
    // The clock is read after settling, so this stops 58 to 59 seconds after initialisation, just
    // short of the delay of 60.
    engine.RunFor(58.0 - (engine.time().realtime - start));
    EXPECT_FALSE(Request(StateAfterAd::Next));
    EXPECT_FALSE(Request(StateAfterAd::Exit));
    EXPECT_EQ(fired.back(), "exit");
    // 58 and 2.5 make at least 60.5, past the delay.
    engine.RunFor(2.5);
    // At 60 s any kind of request shows it; the ad stays up 20 s before it is closed.
    fired.clear();
    // Called directly because Request would close the ad after 2 seconds, and this one has to stay
    // up for 20.
    M().ShowInterstitial(StateAfterAd::Restart);
    engine.Frame();
    ASSERT_EQ(net.panel(), Panel::Interstitial);
    engine.RunFor(20);
    net.ClosePanel();
    engine.RunFor(0.1);
    EXPECT_EQ(fired.back(), "restart");
    // startTime holds the moment the next ad is due, not the moment the wait began, so right after
    // the close it lies about 60 seconds ahead.
    EXPECT_NEAR(M().startTime.SecondsSince(engine.WallNow()), 60, 1);
    Settle();
    // A timer that ran from the showing would be up by now; one that runs from the close has some
    // 20 seconds left.
    engine.RunFor(40);  // 60 s after the ad showed, 40 after it closed
    EXPECT_FALSE(Request(StateAfterAd::Next));
    engine.RunFor(20);
    EXPECT_TRUE(Request(StateAfterAd::Next));
}

TEST_F(AdsManagerTest, ARequestThatFindsTheTimeNotUpLeavesTheTimer) {
    Make({{"typeDelay", "Delay"}, {"adsDelay", 60}});
    // The due time is kept for an exact comparison, so even a restart of the timer by 10 seconds
    // would show.
    const wk::DateTime due = M().startTime;
    engine.RunFor(10);
    Request(StateAfterAd::Next);
    EXPECT_EQ(M().startTime, due);
}

TEST_F(AdsManagerTest, ARewardedPayOutRestartsTimerAndCounter) {
    Make({{"typeDelay", "Count"}, {"adsCount", 5}});
    // Brings the counter down to 2, so that its return to 5 below can be seen.
    for (int i = 0; i < 3; ++i) Request(StateAfterAd::Next);
    engine.RunFor(30);
    fired.clear();
    M().ShowRewardedVideo("star");
    engine.Frame();
    ASSERT_EQ(net.panel(), Panel::Rewarded);
    EXPECT_EQ(engine.time().timeScale, 0);
    // Just past the 5 seconds of the video. The gift is paid while the panel is still open, and
    // the video runs on although the time scale is 0.
    engine.RunFor(5.2);
    EXPECT_EQ(fired, std::vector<std::string>{"gift star"});
    EXPECT_EQ(M().startAdsCount, 5);
    EXPECT_EQ(M().startTime, engine.WallNow().AddSeconds(60));
    net.ClosePanel();
    engine.Frame();
    engine.Frame();
    EXPECT_EQ(engine.time().timeScale, 1);
}

// GetGift looks up currentGift in the table and pays at once, while GetStaticGift pays the same
// gift a few frames later.
TEST_F(AdsManagerTest, GiftsByName) {
    Make({});
    // An unknown name pays the first gift; an empty table pays nothing.
    for (auto [name, expect] : std::vector<std::pair<std::string, std::string>>{
             {"star", "gift star"}, {"skip", "gift skip"}, {"lamp", "gift skip"}}) {
        fired.clear();
        M().currentGift = name;
        M().GetGift();
        EXPECT_EQ(fired, std::vector<std::string>{expect}) << name;
    }
    fired.clear();
    M().currentGift = "star";
    M().GetStaticGift();
    EXPECT_TRUE(fired.empty());  // after two physics steps
    engine.Frame();
    engine.Frame();
    engine.Frame();
    EXPECT_EQ(fired, std::vector<std::string>{"gift star"});
    // The size stays at 1, the gift paid just before, because an empty table adds nothing.
    M().rewardedItem.clear();
    M().GetGift();
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(AdsManagerTest, RewardedVideoWithNothingReadyChangesOnlyTheGift) {
    Make({});
    // Scripted before the ad is shown, so that the reload after it gets no answer and the unit
    // stays empty.
    net.ScriptLoads(M().RewardedAdUnitId, {wk::AdLoadOutcome::NoAnswer()});
    net.ShowRewardedAd(M().RewardedAdUnitId);  // used up elsewhere
    engine.Frame();
    net.ClosePanel();
    engine.RunFor(1);
    ASSERT_FALSE(M().IsRewardedVideoReady());
    const wk::DateTime due = M().startTime;
    const int count = M().startAdsCount;
    fired.clear();
    M().ShowRewardedVideo("skip");
    // Twice the length of a video, so one that started late or paid late would be noticed.
    engine.RunFor(10);
    EXPECT_EQ(M().currentGift, "skip");
    EXPECT_EQ(net.panel(), Panel::None);
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(engine.time().timeScale, 1);
    EXPECT_EQ(M().startTime, due);
    EXPECT_EQ(M().startAdsCount, count);
}

TEST_F(AdsManagerTest, WithoutTheRemoteSwitchTheEleventhPollStartsTheNetwork) {
    wk::Log::Capture log;
    Make({{"getRemoteConfig", true}});
    // Polls come once a second. Ten have passed here, tick stands at 11, and the network must
    // still be down.
    engine.RunFor(10.5);
    EXPECT_FALSE(log.Contains("MAX SDK Initialized"));
    EXPECT_EQ(M().tick, 11);
    engine.RunFor(2);
    EXPECT_TRUE(log.Contains("Tick: 11"));
    EXPECT_FALSE(log.Contains("Tick: 12"));
    EXPECT_TRUE(log.Contains("MAX SDK Initialized"));
    // A tick of 100 marks the polling as over, which is why no twelfth line appears.
    EXPECT_EQ(M().tick, 100);
}

TEST_F(AdsManagerTest, TheRemoteSwitchStartsTheNetworkAtTheNextPoll) {
    wk::Log::Capture log;
    Make({{"getRemoteConfig", true}, {"isVerbose", false}});
    engine.RunFor(2.5);
    // Set by hand in place of the remote answer. One second holds one poll, which ends the polling
    // well before the eleventh.
    M().isAdsAllowed = true;
    engine.RunFor(1.0);
    EXPECT_EQ(M().tick, 100);
    engine.RunFor(1.0);
    EXPECT_TRUE(M().isAdsInited);
    // Not verbose: only the line that is always written.
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"MAX SDK Initialized"});
}

TEST_F(AdsManagerTest, LoadFailuresBackOffUpTo64SecondsAndASuccessStartsAgain) {
    using O = wk::AdLoadOutcome;
    const std::string unit = "local-interstitial";
    // Scripted before Make, since the manager asks for its first ad as it starts. Eight failures
    // are followed by one filled load.
    net.ScriptLoads(unit, std::vector<O>(8, O::Failed(wk::AdErrorCode::NoFill)));
    net.ScriptLoads(unit, {O::Filled()});
    wk::Log::Capture log;
    // Not settled: that would run the clock through the first failures, which the loop has to
    // time.
    Make({}, false);
    std::vector<int> delays = {2, 4, 8, 16, 32, 64, 64, 64};
    for (std::size_t i = 0; i < delays.size(); ++i) {
        const std::string line =
            "Interstitial failed to load with error code: No ad to show at the moment Load "
            "failed: NoFill\nRetrying in " +
            std::to_string(delays[i]) + "s...";
        // The line for 64 seconds is written three times, so the later rounds wait for a repeat: i
        // = 6 needs the second and i = 7 the third. The other delays appear once.
        const std::size_t times = 1 + (i >= 6 ? i - 5 : 0);
        engine.RunFor(70, [&] { return log.Count(line) == times; });
        ASSERT_EQ(log.Count(line), times) << line;
        EXPECT_EQ(M().interstitialRetryAttempt, static_cast<int>(i) + 1);
        // The retry is pinned between 0.2 seconds before its time and 0.1 after. A load takes half
        // a second, so the new one cannot have failed again yet.
        engine.RunFor(delays[i] - 0.2);
        EXPECT_EQ(net.State(unit), wk::AdLoadState::Failed) << i;  // not yet asked again
        engine.RunFor(0.3);
        EXPECT_NE(net.State(unit), wk::AdLoadState::Failed) << i;
    }
    engine.RunFor(0.5);
    EXPECT_TRUE(log.Contains("Interstitial loaded"));
    // A success sets the attempts back to 0, so the next failure waits 2 seconds again. The delay
    // is 2 to the power of the attempt, held at 64 from the sixth on.
    EXPECT_EQ(M().interstitialRetryAttempt, 0);
    EXPECT_EQ(AdsManager::RetryDelay(1), 2);
}

TEST_F(AdsManagerTest, BannerHeightAndTheElementsMovedOutOfItsWay) {
    Make({});
    EXPECT_FALSE(M().IsBannerShowed());
    // A height of half a unit counts as no banner, while 50 is reported as it is.
    for (auto [height, expect] :
         std::vector<std::pair<float, float>>{{0, 0}, {0.5f, 0}, {50, 50}}) {
        net.settings().bannerHeight = height;
        M().ShowBanner();
        EXPECT_EQ(M().GetBannerYSize(), expect) << height;
    }
    EXPECT_TRUE(M().IsBannerShowed());
    EXPECT_EQ(net.bannerPlacement(), "top");
    EXPECT_EQ(net.bannerColor().a, 0);

    net.settings().bannerHeight = 100;
    // All four elements share this rectangle, fixed to the canvas's top edge; only the added
    // component differs.
    json rect = {{"type", "RectTransform"},
                 {"anchorMin", {0, 1}},
                 {"anchorMax", {1, 1}},
                 {"anchoredPosition", {7, -40}},
                 {"sizeDelta", {0, 80}}};
    auto element = [&](const std::string& name, json extra) {
        return json{{"name", name}, {"components", {rect, extra}}};
    };
    engine.LoadSceneFromJson(
        "Ui",
        {{"objects",
          {{{"name", "Canvas"},
            {"components", {{{"type", "Canvas"}}}},
            {"children",
             {element("Top", {{"type", "AdsBannerFixer"}, {"oldY", -40}}),
              element("Centre", {{"type", "AdsBannerFixer"}, {"oldY", -40}, {"center", true}}),
              element("Stretched", {{"type", "AdsBannerFixer"}, {"oldY", -10}, {"topX", true}}),
              element("Field", {{"type", "AdsBannerField"}})}}}}}},
        "ui.json", wk::LoadMode::Additive);
    auto rectOf = [&](const std::string& name) {
        return engine.Find("Canvas/" + name)->GetComponent<wk::RectTransform>();
    };
    // The elements take their new place in a frame, not in the call that shows or hides the
    // banner.
    engine.Frame();
    // With a banner of 100, Top goes from -40 to -140, Centre by half the height to -90, and
    // Stretched moves its top edge from -10 to -110. Field keeps 15 units more than the banner,
    // -115. The x of 7 is untouched.
    EXPECT_EQ(rectOf("Top")->anchoredPosition(), (wk::Vec2{7, -140}));
    EXPECT_EQ(rectOf("Centre")->anchoredPosition(), (wk::Vec2{7, -90}));
    EXPECT_EQ(rectOf("Stretched")->offsetMax().y, -110);
    EXPECT_EQ(rectOf("Field")->offsetMin().y, -115);
    M().HideBanner();
    engine.Frame();
    // Places are worked out from oldY, not from where the element stands, so hiding the banner
    // brings back exactly -40 and -10.
    EXPECT_EQ(rectOf("Top")->anchoredPosition(), (wk::Vec2{7, -40}));
    EXPECT_EQ(rectOf("Centre")->anchoredPosition(), (wk::Vec2{7, -40}));
    EXPECT_EQ(rectOf("Stretched")->offsetMax().y, -10);
    EXPECT_EQ(rectOf("Field")->offsetMin().y, 0);
}

TEST_F(AdsManagerTest, TheDebuggerOpensOnlyOnceTheNetworkIsUp) {
    Make({{"getRemoteConfig", true}});
    M().ShowTestAds();
    EXPECT_EQ(net.panel(), Panel::None);
    // Past the eleventh poll, which starts the network without the remote switch.
    engine.RunFor(13);
    M().ShowTestAds();
    EXPECT_EQ(net.panel(), Panel::Debugger);
}

}  // namespace
