// The ad network stand-in on the virtual clock: initialisation, loads with scripted outcomes,
// the panels, the consent flag. Every notification comes in a later frame than its cause.
#include "platform/sdk/ad_network.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/prefs/prefs.h"
#include "platform/sdk/ad_panels.h"
#include "platform/sdk/services.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "support/temp_dir.h"

namespace {

// 86 characters, the length that IsValidSdkKey accepts in the first test below.
const std::string kKey(86, 'k');
const std::string kInter = "inter-unit";
const std::string kRewarded = "rewarded-unit";

// The second path does not exist, so the values come from the shipped file and not from anything
// on the machine running the test.
wk::ServiceConfig Shipped() {
    return wk::ServiceConfig::Load(wk::paths::Assets() / "config" / "services.json",
                                   "/nonexistent");
}

// Holds an engine with its ad network, and turns notifications into lines of text in seen. Tests
// call Initialise, then Record for the ad kind they follow, and move the virtual clock with RunFor
// or Frame.
class AdNetworkTest : public ::testing::Test {
  protected:
    AdNetworkTest() {
        wk::Services::Of(engine).SetConfig(Shipped());
        // The run times in the tests are chosen around these three values: 1 s to load, 3 s before
        // an interstitial may close, 10 s to earn a reward. Changing one here means changing the
        // tests.
        net.settings().loadSeconds = 1;
        net.settings().closeAfterSeconds = 3;
        net.settings().rewardedSeconds = 10;
    }
    void Initialise() {
        net.SetSdkKey(kKey);
        net.InitializeSdk();
        // Being initialised is not enough: the queue must be empty too, or a leftover notification
        // could arrive in the middle of a test.
        engine.RunFor(1, [&] { return net.IsInitialized() && net.pendingNotifications() == 0; });
        ASSERT_TRUE(net.IsInitialized());
    }
    // Subscriptions that log "name unit" for each notification of the interstitial kind.
    void Record(wk::FullscreenAdEvents& e, const std::string& kind) {
        // The signals pass different things after the unit name, and the trailing pack accepts and
        // ignores them, so one lambda serves all four. The two failure signals are written out
        // below because their error goes into the line.
        auto add = [&](auto& signal, const std::string& name) {
            conns.push_back(
                signal.Subscribe([this, kind, name](const std::string& unit, const auto&...) {
                    seen.push_back(kind + " " + name + " " + unit);
                }));
        };
        add(e.OnAdLoadedEvent, "loaded");
        add(e.OnAdDisplayedEvent, "displayed");
        add(e.OnAdHiddenEvent, "hidden");
        add(e.OnAdClickedEvent, "clicked");
        conns.push_back(e.OnAdLoadFailedEvent.Subscribe(
            [this, kind](const std::string& unit, const wk::AdError& error) {
                seen.push_back(kind + " failed " + unit + " " + wk::AdErrorCodeName(error.code) +
                               " (" + error.message + ")");
            }));
        conns.push_back(e.OnAdDisplayFailedEvent.Subscribe(
            [this, kind](const std::string& unit, const wk::AdError& error, const wk::AdInfo&) {
                seen.push_back(kind + " display failed " + unit + " " +
                               wk::AdErrorCodeName(error.code));
            }));
    }
    // Null both while the panels' scene does not exist and when the path names nothing in it.
    wk::GameObject* Panel(const std::string& path) {
        wk::Scene* s = engine.FindScene(wk::AdPanels::kScene);
        return s ? s->Find("AdCanvas/" + path) : nullptr;
    }
    // Presses as a player could: false if the object is absent, hidden, has no Button, or the
    // button itself turns the press down.
    bool PressPanel(const std::string& path) {
        wk::GameObject* o = Panel(path);
        auto* b = o && o->activeInHierarchy() ? o->GetComponent<wk::Button>() : nullptr;
        return b && b->Press();
    }

    wk::Log::Quiet quiet;
    wk::Engine engine;
    // A reference obtained from engine, which therefore has to be declared above it.
    wk::AdNetwork& net = wk::AdNetwork::Of(engine);
    std::vector<wk::AdConnection> conns;
    std::vector<std::string> seen;
};

TEST_F(AdNetworkTest, KeyFormDecidesInitialisationAndTheLogNeverShowsTheKey) {
    // 43 + 42 + 1 = 86 characters, with underscores and a hyphen among them.
    EXPECT_TRUE(wk::AdNetwork::IsValidSdkKey(std::string(43, 'a') + std::string(42, '_') + "-"));
    EXPECT_TRUE(wk::AdNetwork::IsValidSdkKey(Shipped().String("ads", "sdkKey")));
    // One too short, one too long, two of the right length with a character that is not allowed,
    // and an empty key.
    for (const std::string& bad :
         std::vector<std::string>{std::string(85, 'a'), std::string(87, 'a'),
                                  std::string(85, 'a') + "!", std::string(85, 'a') + " ", ""})
        EXPECT_FALSE(wk::AdNetwork::IsValidSdkKey(bad)) << bad;

    int initialised = 0;
    auto c = net.OnSdkInitializedEvent.Subscribe([&] { ++initialised; });
    // The length is right at 86 and the last character is wrong, so the key is refused for its
    // form. The run of S makes even a partly printed key easy to find in the log.
    const std::string secret = std::string(85, 'S') + "!";
    wk::Log::Capture log;
    net.SetSdkKey(secret);
    net.InitializeSdk();
    engine.RunFor(5);
    EXPECT_EQ(initialised, 0);
    EXPECT_FALSE(net.IsInitialized());
    // Exactly one line: the refusal is reported, and not again in each frame of the five seconds.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].find("SSSS"), std::string::npos) << log.Lines()[0];

    net.SetSdkKey(kKey);
    net.InitializeSdk();
    EXPECT_EQ(initialised, 0);  // never inside the call
    engine.RunFor(2);
    EXPECT_EQ(initialised, 1);
}

TEST_F(AdNetworkTest, LoadsAnswerAfterTheDelayInALaterFrameAndFollowTheirScript) {
    Initialise();
    Record(net.Interstitial, "inter");
    using O = wk::AdLoadOutcome;
    // Each load uses up the next outcome: first a network error, then the plain failure, which
    // reads as NoFill, then a filled ad.
    net.ScriptLoads(kInter, {O::Failed(wk::AdErrorCode::NetworkError), O::Failed(), O::Filled()});

    net.LoadInterstitial(kInter);
    EXPECT_EQ(net.State(kInter), wk::AdLoadState::Loading);
    // Just short of the 1 s load time. The next 0.1 s passes it and leaves room for the later
    // frame in which the notification comes.
    engine.RunFor(0.95);
    EXPECT_TRUE(seen.empty());  // one second of load time
    engine.RunFor(0.1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "inter failed inter-unit NetworkError (The ad server could not be reached)");
    EXPECT_FALSE(net.IsInterstitialReady(kInter));

    net.LoadInterstitial(kInter);
    engine.RunFor(1.1);
    net.LoadInterstitial(kInter);
    engine.RunFor(1.1);
    EXPECT_EQ(seen.back(), "inter loaded inter-unit");
    EXPECT_EQ(seen[1], "inter failed inter-unit NoFill (No ad to show at the moment)");
    EXPECT_TRUE(net.IsInterstitialReady(kInter));
    EXPECT_FALSE(net.IsRewardedAdReady(kInter));  // a unit is of one kind

    // Never answering: loading for good, and no second load starts meanwhile.
    net.ScriptLoads(kRewarded, {O::NoAnswer()});
    net.LoadRewardedAd(kRewarded);
    engine.RunFor(30);
    EXPECT_EQ(net.State(kRewarded), wk::AdLoadState::Loading);
    // Still the two failures and the one load from the interstitial above.
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(AdNetworkTest, FillRateDecidesUnscriptedLoads) {
    Initialise();
    Record(net.Interstitial, "inter");
    // The rates 0 and 1 leave nothing to chance, so the test needs no fixed random seed.
    net.settings().fillRate = 0;
    net.LoadInterstitial(kInter);
    engine.RunFor(1.1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].find("NoFill"), std::string::npos);
    net.settings().fillRate = 1;
    net.LoadInterstitial(kInter);
    engine.RunFor(1.1);
    EXPECT_EQ(seen.back(), "inter loaded inter-unit");
}

TEST_F(AdNetworkTest, NotificationsOfAFrameNeverReachTheirCauseAndChainIntoLaterFrames) {
    Initialise();
    // With no load time, the delay that remains comes from the frame rule alone.
    net.settings().loadSeconds = 0;
    // A loadedFrame of 0 means not told yet.
    std::uint64_t loadedFrame = 0, requestFrame = 0;
    auto c = net.Interstitial.OnAdLoadedEvent.Subscribe(
        [&](const std::string&, const wk::AdInfo&) { loadedFrame = engine.time().frameCount; });
    requestFrame = engine.time().frameCount;
    net.LoadInterstitial(kInter);
    EXPECT_EQ(loadedFrame, 0u);
    engine.Frame();
    EXPECT_EQ(loadedFrame, 0u);  // answered in this frame, told in the next
    engine.Frame();
    // For a request made at frame n, the earliest frame that passes is n + 2.
    EXPECT_GT(loadedFrame, requestFrame + 1);
}

TEST_F(AdNetworkTest, InterstitialClosesOnlyAfterItsDelayAndTakesEveryPress) {
    Initialise();
    Record(net.Interstitial, "inter");
    // Showing without a loaded ad is answered by a notification like any other outcome, so it too
    // needs a little time to arrive.
    net.ShowInterstitial(kInter);  // nothing loaded
    engine.RunFor(0.1);
    EXPECT_EQ(seen.back(), "inter display failed inter-unit FullscreenAdNotReady");

    net.LoadInterstitial(kInter);
    engine.RunFor(1.1);
    net.ShowInterstitial(kInter);
    engine.RunFor(0.1);
    EXPECT_EQ(seen.back(), "inter displayed inter-unit");
    EXPECT_EQ(net.panel(), wk::AdNetwork::Panel::Interstitial);
    ASSERT_TRUE(Panel("Interstitial"));
    EXPECT_TRUE(Panel("Interstitial")->activeInHierarchy());
    // The close button exists from the start but stays hidden until the delay has passed.
    EXPECT_FALSE(Panel("Interstitial/BT_Close")->activeInHierarchy());

    // Above every other canvas, the panel is what any press lands on.
    engine.screen().width = 800;
    engine.screen().height = 480;
    wk::GameObject& other = engine.CreateObject("Interface");
    auto* canvas = other.AddComponent<wk::Canvas>();
    // A game canvas with a high order of its own, to compete with the panel for the press at the
    // centre of the 800×480 screen.
    canvas->SetSortOrder(500);
    engine.Frame();
    auto hit = engine.Service<wk::UiSystem>().HitTest({400, 240});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->canvas->sortOrder(), wk::AdPanels::kSortOrder);

    net.ClosePanel();  // too early: nothing happens
    // With the 0.1 s above, about 2.6 s of the 3 s delay have passed. The 0.5 s further down
    // brings it to about 3.1 s, and the close button appears.
    engine.RunFor(2.5);
    EXPECT_EQ(net.panel(), wk::AdNetwork::Panel::Interstitial);
    // Pressing the art counts as a click and leaves the panel open.
    EXPECT_TRUE(PressPanel("Interstitial/Art"));
    engine.RunFor(0.5);
    EXPECT_EQ(seen.back(), "inter clicked inter-unit");
    EXPECT_TRUE(Panel("Interstitial/BT_Close")->activeInHierarchy());
    EXPECT_TRUE(PressPanel("Interstitial/BT_Close"));
    // The panel is gone at once, but the hidden notification still waits for a later frame.
    EXPECT_EQ(net.panel(), wk::AdNetwork::Panel::None);
    engine.RunFor(0.1);
    EXPECT_EQ(seen.back(), "inter hidden inter-unit");
    EXPECT_FALSE(Panel("Interstitial")->activeInHierarchy());
    EXPECT_FALSE(net.IsInterstitialReady(kInter));  // shown once, loaded again by its owner
}

TEST_F(AdNetworkTest, RewardedVideoPaysOnlyWhenTheCountdownRunsOut) {
    Initialise();
    Record(net.Rewarded, "rewarded");
    int rewards = 0;
    conns.push_back(net.Rewarded.OnAdReceivedRewardEvent.Subscribe(
        [&](const std::string&, const wk::AdReward&, const wk::AdInfo&) { ++rewards; }));
    // Gives an empty string while the panel has no such text, so a comparison fails instead of
    // following a null pointer.
    auto countdown = [&] {
        wk::GameObject* t = Panel("Rewarded/Countdown/Text");
        return t ? t->GetComponent<wk::Text>()->text : std::string();
    };

    net.LoadRewardedAd(kRewarded);
    engine.RunFor(1.1);
    net.ShowRewardedAd(kRewarded);
    engine.RunFor(4);
    // Four of ten seconds leave about six, and the text is expected to say 7, so a change in how
    // the rest is rounded or when the count starts shows up here.
    EXPECT_EQ(countdown(), "Reward in 7 s");
    EXPECT_TRUE(PressPanel("Rewarded/BT_Close"));  // early: no reward
    // Well past the full ten seconds, to show that a video closed early does not pay later.
    engine.RunFor(20);
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(seen.back(), "rewarded hidden rewarded-unit");

    net.LoadRewardedAd(kRewarded);
    engine.RunFor(1.1);
    net.ShowRewardedAd(kRewarded);
    // Just past the ten seconds. The ten that follow show that leaving the panel open does not pay
    // a second time.
    engine.RunFor(10.1);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(countdown(), "Reward earned!");
    EXPECT_EQ(net.panel(), wk::AdNetwork::Panel::Rewarded);  // the player closes it
    engine.RunFor(10);
    EXPECT_EQ(rewards, 1);
    EXPECT_TRUE(PressPanel("Rewarded/BT_Close"));
    engine.RunFor(0.1);
    EXPECT_EQ(seen.back(), "rewarded hidden rewarded-unit");
}

TEST_F(AdNetworkTest, BannerDebuggerAndConsent) {
    // The banner part runs before Initialise, so it shows that banners work without it here.
    EXPECT_EQ(net.GetBannerLayout("b").h, 0);  // not created
    net.CreateBanner("b", wk::AdNetwork::BannerPosition::TopCenter);
    net.SetBannerBackgroundColor("b", {0, 0, 0, 0});
    net.SetBannerPlacement("b", "top");
    net.ShowBanner("b");
    // Showing and hiding are checked after a frame has run, not straight after the call.
    engine.Frame();
    EXPECT_EQ(net.GetBannerLayout("b").h, 50);
    EXPECT_TRUE(Panel("Banner")->activeInHierarchy());
    net.HideBanner("b");
    engine.Frame();
    EXPECT_FALSE(Panel("Banner")->activeInHierarchy());

    Initialise();
    // Only one frame passes before the list is read, far less than the 1 s load time, so the unit
    // is still listed as loading.
    net.LoadInterstitial(kInter);
    net.ShowMediationDebugger();
    engine.Frame();
    const std::string list = Panel("Debugger/List")->GetComponent<wk::Text>()->text;
    EXPECT_NE(list.find("SDK: initialised"), std::string::npos) << list;
    EXPECT_NE(list.find("INTER  inter-unit  loading"), std::string::npos) << list;
    EXPECT_NE(list.find("User consent: not given"), std::string::npos) << list;
    EXPECT_TRUE(PressPanel("Debugger/BT_Close"));
    EXPECT_EQ(net.panel(), wk::AdNetwork::Panel::None);
}

TEST(AdNetworkConsent, SurvivesARestart) {
    wk::Log::Quiet quiet;
    testsupport::TempDir dir;
    // Each turn builds a new engine on the same prefs file, like a restart. Run 0 finds no consent
    // and gives it; run 1 must find it. Closing the prefs at the end of a turn lets the next one
    // open the file afresh.
    for (int run = 0; run < 2; ++run) {
        wk::Engine engine;
        engine.prefs().Open(dir / "prefs.db");
        wk::Services::Of(engine).SetConfig(Shipped());
        wk::AdNetwork& net = wk::AdNetwork::Of(engine);
        EXPECT_EQ(net.HasUserConsent(), run == 1);
        net.SetHasUserConsent(true);
        engine.prefs().Close();
    }
}

}  // namespace
