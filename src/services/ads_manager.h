#pragma once
// The one controller of advertising: starts the ad network (after the remote switch "ads", or on
// the eleventh poll whatever it says), keeps one interstitial and one rewarded video loaded
// (reloading with a back-off after failures), decides by its pacing whether a level transition
// shows an interstitial first, pays named gifts for rewarded videos, stops game time and sound
// while an ad covers the screen, and shows the top banner.
//
//   {"type": "AdsManager", "isVerbose": false, "getRemoteConfig": true, "typeDelay": "Delay",
//    "adsDelay": 60, "adsCount": 5, "next": [{"target": "GameManager", "op": "ads_Next"}], ...,
//    "rewardedItem": [{"Name": "skip", "giftEvent": [...]}, {"Name": "star", ...}],
//    "showHalfShutter": [{"target": "MenuManager", "op": "HalfShutter_Show"}], ...}
//
// The SDK key and the unit ids are the ad settings of services.json (section "ads"), read at
// creation: secrets stay out of scenes.
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/codec.h"
#include "platform/core/event.h"
#include "platform/core/handle.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"
#include "platform/sdk/ad_network.h"

enum class TypeDelay { Delay = 0, Count = 1 };
enum class StateAfterAd { Next = 0, Restart = 1, Exit = 2 };
WK_ENUM_NAMES(TypeDelay, "Delay", "Count");
WK_ENUM_NAMES(StateAfterAd, "Next", "Restart", "Exit");

struct AdsGiftMap {
    struct AdsGiftEntry {
        std::string Name;
        wk::Event giftEvent;
        wk::Event badGiftEvent;  // kept with the gift; nothing fires it

        static void Describe(wk::FieldSet<AdsGiftEntry>& f) {
            f.Field("Name", &AdsGiftEntry::Name)
                .Field("giftEvent", &AdsGiftEntry::giftEvent)
                .Field("badGiftEvent", &AdsGiftEntry::badGiftEvent);
        }
    };
};

class AdsManager : public wk::Component {
  public:
    static inline thread_local wk::Handle<AdsManager> instance;

    bool isVerbose = false;
    std::string MaxSdkKey;
    std::string BANNER_ID_IOS_MAX, INTERSTITIAL_ID_IOS_MAX, REWARDED_ID_IOS_MAX;
    std::string BANNER_ID_ANDROID_MAX, INTERSTITIAL_ID_ANDROID_MAX, REWARDED_ID_ANDROID_MAX;
    bool getRemoteConfig = true;
    bool isUseBanner = false;
    TypeDelay typeDelay = TypeDelay::Delay;
    int adsDelay = 60;  // seconds of wall-clock time
    int adsCount = 5;
    wk::Event next, restart, exit;
    std::vector<AdsGiftMap::AdsGiftEntry> rewardedItem;
    wk::Event showHalfShutter, hideHalfShutter;
    bool isAdsAllowed = false;
    std::string currentGift;
    wk::DateTime startTime;
    int startAdsCount = 0;
    std::string InterstitialAdUnitId, RewardedAdUnitId, BannerAdUnitId;
    int interstitialRetryAttempt = 0, rewardedRetryAttempt = 0;
    int tick = 0;
    bool isAdsInited = false;
    StateAfterAd state = StateAfterAd::Next;
    bool isBannerActive = false;

    static void Describe(wk::TypeBuilder<AdsManager>& t);
    // Seconds before the next load after `attempts` failures in a row: 2^min(6, attempts).
    static int RetryDelay(int attempts);
    static const char* Name(StateAfterAd s);
    static const char* Name(TypeDelay t);

    void Awake() override;
    void Start() override;

    wk::Routine Tick();
    void Init();
    void ResetTimer();
    void ResetCount();
    void ShowInterstitial(StateAfterAd s);
    void DoNext();
    void ShowRewardedVideo(const std::string& gift);
    bool IsRewardedVideoReady() const;
    void GetGift();
    void GetStaticGift();
    void GetBadGift() {}
    void CacheInterstitial();
    void CacheRewarded();
    void ShowBanner();
    void HideBanner();
    bool IsBannerShowed() const { return isBannerActive; }
    float GetBannerYSize() const;
    void Pause();
    void UnPause();
    void OnPauseGame() { Pause(); }
    void OnResumeGame() { UnPause(); }
    void ShowTestAds();

  private:
    wk::AdNetwork& Network() const;
    void Verbose(const std::string& line) const;
    int GetCurrentGift() const;  // -1 when there are no gifts
    void Subscribe();
    wk::Routine C_GetGift();
    wk::Routine RetryLater(void (AdsManager::*cache)(), int seconds);

    void OnInterstitialLoaded();
    void OnInterstitialLoadFailed(const wk::AdError& error);
    void OnInterstitialDisplayFailed(const wk::AdError& error);
    void OnInterstitialHidden();
    void OnRewardedLoadFailed(const wk::AdError& error);
    void OnRewardedDisplayFailed(const wk::AdError& error);
    void OnRewardedHidden();

    std::vector<wk::AdConnection> connections_;
};
