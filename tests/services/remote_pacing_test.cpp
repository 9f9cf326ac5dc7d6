// Remote values reaching the ads manager: the main scene's two managers side by side, the
// remote document served over loopback, the ad network stand-in on the virtual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/sdk/ad_network.h"
#include "services/ads_manager.h"
#include "services/firebase_manager.h"
#include "support/remote_config_server.h"
#include "support/remote_config_settings.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;
using namespace std::chrono_literals;

class RemotePacing : public ::testing::Test {
  protected:
    // Both managers as the main scene has them; `ads` over the ads manager's settings.
    void Start(const json& ads) {
        testsupport::UseServiceSettings(engine, dir.Path(), {{"address", server.Url("/config")}});
        json adsManager = {{"type", "AdsManager"}, {"getRemoteConfig", true}};
        adsManager.update(ads);
        engine.LoadSceneFromJson(
            "Main",
            {{"objects",
              {{{"name", "Ads"}, {"components", {adsManager}}},
               {{"name", "Remote"},
                {"components", {{{"type", "FirebaseManager"}, {"isVerbose", true}}}}}}}},
            "Main.json", wk::LoadMode::Single);
        wk::AdNetwork::Of(engine).settings().loadSeconds = 0.5;
    }
    // Frames, with real time for the HTTP worker, until the fetched values are handed on.
    bool RunUntilGrabbed() {
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (!log.Contains("Change Data - Succsefull")) {
            if (std::chrono::steady_clock::now() > end) return false;
            engine.Frame();
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    wk::Log::Quiet quiet;
    wk::Log::Capture log;
    testsupport::TempDir dir;
    testsupport::RemoteConfigServer server;
    wk::Engine engine;
};

TEST_F(RemotePacing, TheFetchedValuesOverwriteThePacingOnlyWhenTheManagerAsksForThem) {
    struct Case {
        const char* name;
        json ads;          // the scene's ads manager
        const char* mode;  // the remote "typeDelay"
        TypeDelay expected;
        bool handedOn;
    };
    const Case cases[] = {
        {"count", {{"typeDelay", "Delay"}}, "count", TypeDelay::Count, true},
        {"delay", {{"typeDelay", "Count"}}, "delay", TypeDelay::Delay, true},
        // The names are exact: a capital leaves the mode as it was.
        {"Delay", {{"typeDelay", "Count"}}, "Delay", TypeDelay::Count, true},
        {"not asked",
         {{"typeDelay", "Delay"}, {"getRemoteConfig", false}},
         "count",
         TypeDelay::Delay,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        server.Serve(json{
            {"ads", true},
            {"typeDelay", c.mode},
            {"count", 3},
            {"delay", 45},
            {"useBanners", false},
            {"firstTimeAdsInLevel",
             2}}.dump());
        Start(c.ads);
        AdsManager& ads = *AdsManager::instance;
        ASSERT_TRUE(RunUntilGrabbed());
        EXPECT_EQ(ads.typeDelay, c.expected);
        EXPECT_EQ(ads.isAdsAllowed, c.handedOn);
        EXPECT_EQ(ads.adsCount, c.handedOn ? 3 : 5);
        EXPECT_EQ(ads.adsDelay, c.handedOn ? 45 : 60);
        EXPECT_EQ(ads.isUseBanner, !c.handedOn && ads.isUseBanner);
        EXPECT_EQ(log.Contains("Change Data - Ready"), c.handedOn);
        // The remote manager keeps its own copy either way (the win screen's gate reads it).
        EXPECT_EQ(FirebaseManager::instance->firstTimeAdsInLevel, 2);
    }
}

TEST_F(RemotePacing, RemoteCountThreeShowsTheFirstInterstitialOnTheThirdNext) {
    server.Serve(R"({"ads": true, "typeDelay": "count", "count": 3})");
    Start({{"typeDelay", "Delay"}});
    AdsManager& ads = *AdsManager::instance;
    wk::AdNetwork& net = wk::AdNetwork::Of(engine);
    ASSERT_TRUE(RunUntilGrabbed());
    // The "ads" switch starts the network on the next poll, long before the eleventh.
    engine.RunFor(
        4, [&] { return ads.isAdsInited && net.IsInterstitialReady(ads.InterstitialAdUnitId); });
    ASSERT_TRUE(ads.isAdsInited);
    EXPECT_LT(engine.time().realtime, 5);
    ASSERT_TRUE(net.IsInterstitialReady(ads.InterstitialAdUnitId));
    for (int request = 1; request <= 3; ++request) {
        SCOPED_TRACE(request);
        ads.ShowInterstitial(StateAfterAd::Next);
        engine.Frame();
        EXPECT_EQ(net.panel() == wk::AdNetwork::Panel::Interstitial, request == 3);
    }
}

}  // namespace
