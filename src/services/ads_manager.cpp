/*
 * Starts the ad SDK, keeps an interstitial and a rewarded video loading, and decides on leaving a
 * level whether an ad comes first. Start reaches Init directly or through Tick, and the SDK's
 * initialised event attaches the ad handlers and asks for the first loads. ShowInterstitial stores
 * where to go next; DoNext fires the matching event, either at once or from the handler of an ad
 * that closed or failed to display. Rewarded videos work alike: the gift's name is stored first
 * and looked up when the reward is reported.
 */
#include "services/ads_manager.h"

#include <algorithm>

#include "flow/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/sdk/services.h"
#include "sound/sound_manager.h"

namespace {

constexpr int kTickPolls = 10;     // polls before the SDK starts whatever the remote switch says
constexpr int kTickStarted = 100;  // marks that Tick has started the SDK
constexpr int kMaxRetryPower = 6;  // the back-off stops growing at 64 seconds

}  // namespace

void AdsManager::Describe(wk::TypeBuilder<AdsManager>& t) {
    t.Setting("isVerbose", &AdsManager::isVerbose)
        .Setting("BANNER_ID_IOS_MAX", &AdsManager::BANNER_ID_IOS_MAX)
        .Setting("INTERSTITIAL_ID_IOS_MAX", &AdsManager::INTERSTITIAL_ID_IOS_MAX)
        .Setting("REWARDED_ID_IOS_MAX", &AdsManager::REWARDED_ID_IOS_MAX)
        .Setting("getRemoteConfig", &AdsManager::getRemoteConfig)
        .Setting("isUseBanner", &AdsManager::isUseBanner)
        .Setting("typeDelay", &AdsManager::typeDelay)
        .Setting("adsDelay", &AdsManager::adsDelay)
        .Setting("adsCount", &AdsManager::adsCount)
        .Setting("next", &AdsManager::next)
        .Setting("restart", &AdsManager::restart)
        .Setting("exit", &AdsManager::exit)
        .Setting("rewardedItem", &AdsManager::rewardedItem)
        .Setting("showHalfShutter", &AdsManager::showHalfShutter)
        .Setting("hideHalfShutter", &AdsManager::hideHalfShutter)
        .Op("Init", &AdsManager::Init)
        .Op("ResetTimer", &AdsManager::ResetTimer)
        .Op("ResetCount", &AdsManager::ResetCount)
        .Op("ShowInterstitial", &AdsManager::ShowInterstitial)
        .Op("DoNext", &AdsManager::DoNext)
        .Op("ShowRewardedVideo", &AdsManager::ShowRewardedVideo)
        .Op("GetGift", &AdsManager::GetGift)
        .Op("GetStaticGift", &AdsManager::GetStaticGift)
        .Op("GetBadGift", &AdsManager::GetBadGift)
        .Op("CacheInterstitial", &AdsManager::CacheInterstitial)
        .Op("CacheRewarded", &AdsManager::CacheRewarded)
        .Op("ShowBanner", &AdsManager::ShowBanner)
        .Op("HideBanner", &AdsManager::HideBanner)
        .Op("Pause", &AdsManager::Pause)
        .Op("UnPause", &AdsManager::UnPause)
        .Op("OnPauseGame", &AdsManager::OnPauseGame)
        .Op("OnResumeGame", &AdsManager::OnResumeGame)
        .Op("ShowTestAds", &AdsManager::ShowTestAds);
}

int AdsManager::RetryDelay(int attempts) {
    // Doubles with each failure: 1 gives 2 s, 3 gives 8 s, and 6 or more gives 64 s. The clamp
    // also keeps the shift in range.
    return 1 << std::clamp(attempts, 0, kMaxRetryPower);
}

const char* AdsManager::Name(StateAfterAd s) {
    switch (s) {
        case StateAfterAd::Next:
            return "Next";
        case StateAfterAd::Restart:
            return "Restart";
        case StateAfterAd::Exit:
            return "Exit";
    }
    return "";
}

const char* AdsManager::Name(TypeDelay t) {
    return t == TypeDelay::Count ? "Count" : "Delay";
}

wk::AdNetwork& AdsManager::Network() const {
    return wk::AdNetwork::Of(engine());
}

void AdsManager::Verbose(const std::string& line) const {
    if (isVerbose) wk::Log::Write(line);
}

void AdsManager::Awake() {
    instance = this;
    // The key and the unit ids are settings of the services, never of the scene.
    const wk::ServiceConfig& config = wk::Services::Of(engine()).config();
    MaxSdkKey = config.String("ads", "sdkKey");
    BANNER_ID_ANDROID_MAX = config.String("ads", "bannerUnit");
    INTERSTITIAL_ID_ANDROID_MAX = config.String("ads", "interstitialUnit");
    REWARDED_ID_ANDROID_MAX = config.String("ads", "rewardedUnit");
    // The load, show and banner calls below read these three fields, so Awake must run before
    // Init.
    BannerAdUnitId = BANNER_ID_ANDROID_MAX;
    InterstitialAdUnitId = INTERSTITIAL_ID_ANDROID_MAX;
    RewardedAdUnitId = REWARDED_ID_ANDROID_MAX;
}

void AdsManager::Start() {
    // With getRemoteConfig set, start-up waits in Tick for permission; without it the SDK starts
    // at once.
    if (getRemoteConfig)
        StartRoutine(Tick());
    else
        Init();
}

// One poll per second; a poll that finds nothing starts a new Tick and ends. While isAdsAllowed
// stays false, polls 1 to 10 start another and the eleventh calls Init, about 11 seconds after
// Start.
wk::Routine AdsManager::Tick() {
    ++tick;
    Verbose("Tick: " + std::to_string(tick));
    co_await wk::WaitRealSeconds(1);
    if (!getRemoteConfig) {
        Init();
        co_return;
    }
    if (isAdsAllowed) {
        Init();
        tick = kTickStarted;
        co_return;
    }
    if (tick <= kTickPolls) {
        StartRoutine(Tick());
        co_return;
    }
    if (tick < kTickStarted) {
        Init();
        tick = kTickStarted;
    }
}

void AdsManager::Init() {
    wk::AdNetwork& sdk = Network();
    wk::Handle<AdsManager> self(this);
    // Subscribed before InitializeSdk, so the notification is heard even if it comes during that
    // call. Subscribe runs ahead of the first loads for the same reason.
    connections_.push_back(sdk.OnSdkInitializedEvent.Subscribe([self] {
        AdsManager* m = self.get();
        if (!m) return;
        wk::Log::Write("MAX SDK Initialized");
        m->isAdsInited = true;
        m->Subscribe();
        m->CacheRewarded();
        m->CacheInterstitial();
        m->ResetTimer();
        m->ResetCount();
    }));
    sdk.SetSdkKey(MaxSdkKey);
    sdk.InitializeSdk();
}

void AdsManager::Subscribe() {
    wk::AdNetwork& sdk = Network();
    wk::Handle<AdsManager> self(this);
    // Each handler finds the manager again: it may be gone by the time a notification comes.
    auto with = [self](auto fn) {
        // Puts the manager in front of the event's own arguments and skips the call when the
        // handle is empty, so the handlers below can take it by reference.
        return [self, fn](const auto&... args) {
            if (AdsManager* m = self.get()) fn(*m, args...);
        };
    };
    using Info = const wk::AdInfo&;
    using Unit = const std::string&;
    using Error = const wk::AdError&;
    auto& inter = sdk.Interstitial;
    auto& rew = sdk.Rewarded;
    connections_.push_back(inter.OnAdLoadedEvent.Subscribe(
        with([](AdsManager& m, Unit, Info) { m.OnInterstitialLoaded(); })));
    connections_.push_back(inter.OnAdLoadFailedEvent.Subscribe(
        with([](AdsManager& m, Unit, Error e) { m.OnInterstitialLoadFailed(e); })));
    connections_.push_back(inter.OnAdDisplayedEvent.Subscribe(with([](AdsManager& m, Unit, Info) {
        m.Verbose("Interstitial is opened");
        m.Pause();
    })));
    connections_.push_back(inter.OnAdDisplayFailedEvent.Subscribe(
        with([](AdsManager& m, Unit, Error e, Info) { m.OnInterstitialDisplayFailed(e); })));
    connections_.push_back(inter.OnAdHiddenEvent.Subscribe(
        with([](AdsManager& m, Unit, Info) { m.OnInterstitialHidden(); })));
    connections_.push_back(inter.OnAdClickedEvent.Subscribe([](Unit, Info) {}));
    connections_.push_back(inter.OnAdRevenuePaidEvent.Subscribe([](Unit, Info) {}));

    connections_.push_back(rew.OnAdLoadedEvent.Subscribe(with([](AdsManager& m, Unit, Info) {
        m.Verbose("Rewarded ad loaded");
        // A success returns the back-off to its start: the next failure waits 2 seconds again.
        m.rewardedRetryAttempt = 0;
    })));
    connections_.push_back(rew.OnAdLoadFailedEvent.Subscribe(
        with([](AdsManager& m, Unit, Error e) { m.OnRewardedLoadFailed(e); })));
    connections_.push_back(rew.OnAdDisplayedEvent.Subscribe(with([](AdsManager& m, Unit, Info) {
        m.Verbose("Rewarded ad displayed");
        m.Pause();
    })));
    connections_.push_back(rew.OnAdDisplayFailedEvent.Subscribe(
        with([](AdsManager& m, Unit, Error e, Info) { m.OnRewardedDisplayFailed(e); })));
    connections_.push_back(rew.OnAdClickedEvent.Subscribe(
        with([](AdsManager& m, Unit, Info) { m.Verbose("Rewarded ad clicked"); })));
    connections_.push_back(rew.OnAdHiddenEvent.Subscribe(
        with([](AdsManager& m, Unit, Info) { m.OnRewardedHidden(); })));
    // The gift hangs on this notification, not on the video closing, so closing a video alone
    // gives nothing.
    connections_.push_back(rew.OnAdReceivedRewardEvent.Subscribe(
        with([](AdsManager& m, Unit, const wk::AdReward&, Info) {
            m.Verbose("Rewarded ad received reward");
            m.GetGift();
        })));
    connections_.push_back(rew.OnAdRevenuePaidEvent.Subscribe([](Unit, Info) {}));
}

// ------------------------------------------------------------------ pacing

void AdsManager::ResetTimer() {
    Verbose("Reset timer");
    // Stores the moment from which an ad may show: with adsDelay 60, a minute from now.
    startTime = engine().WallNow().AddSeconds(adsDelay);
}

void AdsManager::ResetCount() {
    Verbose("Reset counter");
    startAdsCount = adsCount;
}

void AdsManager::ShowInterstitial(StateAfterAd s) {
    showHalfShutter.Fire();
    // Kept in a field because DoNext may run much later, from the handler of an ad that closed.
    state = s;
    const std::string doState =
        std::string("Do state:") + Name(s) + " with type of delay: " + Name(typeDelay);
    const std::string showAds =
        std::string("Show ads with state:") + Name(s) + " with type of delay: " + Name(typeDelay);
    wk::AdNetwork& sdk = Network();
    // With no ad to show the player goes straight on, and since this comes before the pacing
    // checks, the count is not spent.
    if (!isAdsInited || !sdk.IsInterstitialReady(InterstitialAdUnitId)) {
        Verbose(doState);
        DoNext();
        return;
    }
    if (typeDelay == TypeDelay::Count) {
        // Only going on to the next level counts; restarts and exits never show an ad.
        if (s != StateAfterAd::Next) {
            DoNext();
            return;
        }
        // With adsCount 3, the first two calls reach 2 and 1 and move on; the third reaches 0 and
        // shows the ad.
        --startAdsCount;
        if (startAdsCount <= 0) {
            Verbose(showAds);
            // No DoNext on this path: OnInterstitialHidden or OnInterstitialDisplayFailed calls it
            // once the ad is over.
            sdk.ShowInterstitial(InterstitialAdUnitId);
            ResetCount();
            return;
        }
        Verbose(doState);
        DoNext();
        return;
    }
    // By wall-clock time; the timer starts again when the ad closes, not here.
    if (startTime.SecondsSince(engine().WallNow()) > 0) {
        Verbose(doState);
        DoNext();
        return;
    }
    Verbose(showAds);
    sdk.ShowInterstitial(InterstitialAdUnitId);
}

void AdsManager::DoNext() {
    Verbose(std::string("Did state: ") + Name(state));
    // Pairs with showHalfShutter, fired at the start of ShowInterstitial, and comes before the
    // event for the stored state.
    hideHalfShutter.Fire();
    switch (state) {
        case StateAfterAd::Next:
            next.Fire();
            break;
        case StateAfterAd::Restart:
            restart.Fire();
            break;
        case StateAfterAd::Exit:
            exit.Fire();
            break;
    }
}

// ------------------------------------------------------------------ loading

void AdsManager::CacheInterstitial() {
    Network().LoadInterstitial(InterstitialAdUnitId);
}

void AdsManager::CacheRewarded() {
    Network().LoadRewardedAd(RewardedAdUnitId);
}

// The member pointer picks the load to repeat, so both kinds of ad share this routine.
wk::Routine AdsManager::RetryLater(void (AdsManager::*cache)(), int seconds) {
    // Real time: a load that failed behind the win screen (game time 0) still comes back.
    co_await wk::WaitRealSeconds(seconds);
    (this->*cache)();
}

void AdsManager::OnInterstitialLoaded() {
    Verbose("Interstitial loaded");
    interstitialRetryAttempt = 0;
}

void AdsManager::OnInterstitialLoadFailed(const wk::AdError& error) {
    // Counted before the delay is worked out, so the first failure waits 2 seconds, not 1.
    ++interstitialRetryAttempt;
    const int delay = RetryDelay(interstitialRetryAttempt);
    Verbose("Interstitial failed to load with error code: " + error.message + " Load failed: " +
            wk::AdErrorCodeName(error.code) + "\nRetrying in " + std::to_string(delay) + "s...");
    StartRoutine(RetryLater(&AdsManager::CacheInterstitial, delay));
}

void AdsManager::OnInterstitialDisplayFailed(const wk::AdError& error) {
    Verbose("Interstitial failed to display with error code: " + error.message);
    // The player still has to go on, because ShowInterstitial left DoNext to the handlers. The
    // timer is not restarted, so an ad that was not seen does not push back the next one.
    UnPause();
    DoNext();
    CacheInterstitial();
}

void AdsManager::OnInterstitialHidden() {
    Verbose("Interstitial closed");
    // Game time and sound come back before DoNext, so the state's event fires with the game
    // running again. ResetTimer here measures the gap from the ad's end, and the shown ad is then
    // replaced by a new load.
    UnPause();
    ResetTimer();
    DoNext();
    CacheInterstitial();
}

void AdsManager::OnRewardedLoadFailed(const wk::AdError& error) {
    ++rewardedRetryAttempt;
    const int delay = RetryDelay(rewardedRetryAttempt);
    Verbose(std::string("Load failed: ") + wk::AdErrorCodeName(error.code) + "\nRetrying in " +
            std::to_string(delay) + "s...");
    StartRoutine(RetryLater(&AdsManager::CacheRewarded, delay));
}

void AdsManager::OnRewardedDisplayFailed(const wk::AdError& error) {
    Verbose("Rewarded ad failed to display with error code: " + error.message);
    // No DoNext here: a rewarded video is not a step in leaving a level, so play just resumes.
    UnPause();
    CacheRewarded();
}

void AdsManager::OnRewardedHidden() {
    Verbose("Rewarded ad dismissed");
    UnPause();
    CacheRewarded();
}

// ------------------------------------------------------------------ rewarded videos and gifts

void AdsManager::ShowRewardedVideo(const std::string& gift) {
    // Remembered for GetGift, which takes no name from the SDK. It is stored even when no video is
    // ready, and then nothing else happens.
    currentGift = gift;
    if (IsRewardedVideoReady()) Network().ShowRewardedAd(RewardedAdUnitId);
}

bool AdsManager::IsRewardedVideoReady() const {
    return Network().IsRewardedAdReady(RewardedAdUnitId);
}

int AdsManager::GetCurrentGift() const {
    // An empty list gives -1, which the callers skip. A name that is not listed gives 0, the first
    // entry: with A and B listed, C gives 0.
    if (rewardedItem.empty()) return -1;
    for (std::size_t i = 0; i < rewardedItem.size(); ++i)
        if (rewardedItem[i].Name == currentGift) return static_cast<int>(i);
    return 0;
}

void AdsManager::GetGift() {
    // A gift also restarts the interstitial's timer and count, so an ad does not follow close
    // behind.
    ResetTimer();
    ResetCount();
    if (int i = GetCurrentGift(); i >= 0)
        rewardedItem[static_cast<std::size_t>(i)].giftEvent.Fire();
}

void AdsManager::GetStaticGift() {
    StartRoutine(C_GetGift());
}

wk::Routine AdsManager::C_GetGift() {
    // Gives the gift without a video, over two fixed steps: pacing is reset after the first and
    // the event fires after the second, for the name currentGift holds by then.
    co_await wk::NextFixedStep();
    ResetTimer();
    ResetCount();
    co_await wk::NextFixedStep();
    if (int i = GetCurrentGift(); i >= 0)
        rewardedItem[static_cast<std::size_t>(i)].giftEvent.Fire();
}

// ------------------------------------------------------------------ banner, pause, debugger

void AdsManager::ShowBanner() {
    // AdsBannerField and AdsBannerFixer read this flag each frame. It is set on request, before
    // the banner is created.
    isBannerActive = true;
    wk::AdNetwork& sdk = Network();
    sdk.CreateBanner(BannerAdUnitId, wk::AdNetwork::BannerPosition::TopCenter);
    sdk.SetBannerBackgroundColor(BannerAdUnitId, wk::Color{0, 0, 0, 0});
    sdk.SetBannerPlacement(BannerAdUnitId, "top");
    sdk.ShowBanner(BannerAdUnitId);
}

void AdsManager::HideBanner() {
    isBannerActive = false;
    Network().HideBanner(BannerAdUnitId);
}

float AdsManager::GetBannerYSize() const {
    const float height = Network().GetBannerLayout(BannerAdUnitId).h;
    // A height under one unit counts as no banner: 0.5 gives 0, while 50 stays 50.
    return height < 1 ? 0.f : height;
}

void AdsManager::Pause() {
    // Zero stops game time; waits on real time, such as the one in RetryLater, go on.
    engine().time().timeScale = 0;
    if (SoundManager* s = SoundManager::instance.get()) s->Pause(true);
}

void AdsManager::UnPause() {
    GameManager* g = GameManager::instance.get();
    // Takes the game's own speed rather than the value before Pause; 1 serves when there is no
    // GameManager.
    engine().time().timeScale = g ? g->timeScale : 1;
    if (SoundManager* s = SoundManager::instance.get()) s->Pause(false);
}

void AdsManager::ShowTestAds() {
    if (isAdsInited) Network().ShowMediationDebugger();
}

WK_COMPONENT(AdsManager)
