#pragma once
// The phone's ad-mediation SDK, played on this machine: an SDK key and initialisation, one
// interstitial and one rewarded unit (or more) loading after a delay with a fill rate, a top
// banner, a mediation debugger and the user's consent flag. The ads are real panels over the
// whole window (ad_panels.h), on real time.
//
// Every notification is queued and delivered on the main loop in a later frame, never from
// inside the call that caused it, as the phone SDK delivers them. Times are the engine's real
// time (virtual in tests and headless runs), so every run repeats.
//
// Settings, section "ads" of services.json: sdkKey, the unit ids, loadSeconds, fillRate,
// closeAfterSeconds, rewardedSeconds, bannerHeight, seed.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/subsystem.h"
#include "platform/device/random.h"
#include "platform/ui/rect_transform.h"

namespace wk {

class AdPanels;
class Engine;
class ServiceConfig;

// Error codes as the mediation service numbers them; each has a name (AdErrorCodeName).
enum class AdErrorCode {
    Unspecified = -1,
    NoFill = 204,
    AdLoadFailed = -5001,
    NetworkError = -1000,
    NetworkTimeout = -1001,
    NoNetwork = -1009,
    FullscreenAdAlreadyShowing = -23,
    FullscreenAdNotReady = -24,
};
const char* AdErrorCodeName(AdErrorCode code);
// The code of a name ("NoFill"), for settings and scripts; none for an unknown name.
std::optional<AdErrorCode> AdErrorCodeFromName(std::string_view name);

enum class AdFormat { Interstitial, Rewarded, Banner };
const char* AdFormatName(AdFormat format);  // "INTER", "REWARDED", "BANNER"

struct AdInfo {
    std::string adUnitIdentifier;
    std::string format;
    std::string networkName = "House";
    std::string creativeIdentifier;
    std::string placement;
    double revenue = 0;
};

struct AdError {
    AdErrorCode code = AdErrorCode::Unspecified;
    std::string message;  // the text description
};

struct AdReward {
    std::string label;
    int amount = 0;
};

// What a load of one unit does, for tests: scripted outcomes are used up in order before the
// fill rate decides again.
struct AdLoadOutcome {
    enum class Kind { Fill, Fail, NoAnswer };
    Kind kind = Kind::Fill;
    AdErrorCode code = AdErrorCode::NoFill;

    static AdLoadOutcome Filled() { return {Kind::Fill, AdErrorCode::NoFill}; }
    static AdLoadOutcome Failed(AdErrorCode c = AdErrorCode::NoFill) { return {Kind::Fail, c}; }
    static AdLoadOutcome NoAnswer() { return {Kind::NoAnswer, AdErrorCode::NoFill}; }
};

enum class AdLoadState { NotLoaded, Loading, Ready, Showing, Failed };
const char* AdLoadStateName(AdLoadState state);

struct AdNetworkSettings {
    std::string sdkKey;
    double initSeconds = 0.5;      // from Initialize to the initialised notification
    double loadSeconds = 2;        // from a load request to its answer
    double fillRate = 1;           // share of loads that fill, 0..1
    double closeAfterSeconds = 5;  // an interstitial's close button appears after this
    double rewardedSeconds = 15;   // a rewarded video's countdown
    float bannerHeight = 50;       // interface units
    std::uint64_t seed = 1;        // of the fill draws
    static AdNetworkSettings FromConfig(const ServiceConfig& config);
};

// Ends one subscription when it goes (or when disconnected).
class AdConnection {
  public:
    AdConnection() = default;
    explicit AdConnection(std::function<void()> disconnect) : disconnect_(std::move(disconnect)) {}
    AdConnection(AdConnection&& o) noexcept : disconnect_(std::exchange(o.disconnect_, nullptr)) {}
    AdConnection& operator=(AdConnection&& o) noexcept {
        Disconnect();
        disconnect_ = std::exchange(o.disconnect_, nullptr);
        return *this;
    }
    AdConnection(const AdConnection&) = delete;
    AdConnection& operator=(const AdConnection&) = delete;
    ~AdConnection() { Disconnect(); }
    void Disconnect() {
        if (disconnect_) std::exchange(disconnect_, nullptr)();
    }

  private:
    std::function<void()> disconnect_;
};

// A list of handlers of one notification.
template <class... A>
class AdSignal {
  public:
    using Fn = std::function<void(A...)>;

    [[nodiscard]] AdConnection Subscribe(Fn fn) {
        const int id = ++next_;
        (*slots_)[id] = std::move(fn);
        std::weak_ptr<Slots> slots = slots_;
        return AdConnection([slots, id] {
            if (auto s = slots.lock()) s->erase(id);
        });
    }
    void Emit(A... args) const {
        // A handler may subscribe or unsubscribe others: call a copy.
        auto copy = *slots_;
        for (auto& [id, fn] : copy)
            if (slots_->count(id)) fn(args...);
    }
    std::size_t size() const { return slots_->size(); }

  private:
    using Slots = std::map<int, Fn>;
    std::shared_ptr<Slots> slots_ = std::make_shared<Slots>();
    int next_ = 0;
};

using AdUnitSignal = AdSignal<const std::string&, const AdInfo&>;
using AdFailSignal = AdSignal<const std::string&, const AdError&>;
using AdShowFailSignal = AdSignal<const std::string&, const AdError&, const AdInfo&>;
using AdRewardSignal = AdSignal<const std::string&, const AdReward&, const AdInfo&>;

// The notifications of one full-screen kind.
struct FullscreenAdEvents {
    AdUnitSignal OnAdLoadedEvent;
    AdFailSignal OnAdLoadFailedEvent;
    AdUnitSignal OnAdDisplayedEvent;
    AdShowFailSignal OnAdDisplayFailedEvent;
    AdUnitSignal OnAdHiddenEvent;
    AdUnitSignal OnAdClickedEvent;
    AdUnitSignal OnAdRevenuePaidEvent;
};
struct RewardedAdEvents : FullscreenAdEvents {
    AdRewardSignal OnAdReceivedRewardEvent;
};

class AdNetwork final : public Subsystem {
  public:
    // The key's form: this many letters, digits, '_' or '-'.
    static constexpr std::size_t kSdkKeyLength = 86;
    // The SDK's own store key for the consent flag.
    static constexpr const char* kConsentKey = "AdNetwork.hasUserConsent";

    explicit AdNetwork(Engine& engine);
    ~AdNetwork() override;
    // Made on first use, with the settings of Services::Of(engine).config().
    static AdNetwork& Of(Engine& engine);

    static bool IsValidSdkKey(std::string_view key);

    // --- the SDK
    void SetSdkKey(std::string key) { sdkKey_ = std::move(key); }
    // A bad key is one log line (without the key) and no initialised notification.
    void InitializeSdk();
    bool IsInitialized() const { return initialized_; }
    AdSignal<> OnSdkInitializedEvent;

    FullscreenAdEvents Interstitial;
    RewardedAdEvents Rewarded;

    void LoadInterstitial(const std::string& unit) { Load(AdFormat::Interstitial, unit); }
    bool IsInterstitialReady(const std::string& unit) const;
    void ShowInterstitial(const std::string& unit, const std::string& placement = {}) {
        Show(AdFormat::Interstitial, unit, placement);
    }
    void LoadRewardedAd(const std::string& unit) { Load(AdFormat::Rewarded, unit); }
    bool IsRewardedAdReady(const std::string& unit) const;
    void ShowRewardedAd(const std::string& unit, const std::string& placement = {}) {
        Show(AdFormat::Rewarded, unit, placement);
    }

    enum class BannerPosition { TopCenter };
    void CreateBanner(const std::string& unit, BannerPosition position);
    void SetBannerBackgroundColor(const std::string& unit, Color color);
    void SetBannerPlacement(const std::string& unit, const std::string& placement);
    void ShowBanner(const std::string& unit);
    void HideBanner(const std::string& unit);
    // In interface units, lower-left corner; empty before the banner is created.
    UiRect GetBannerLayout(const std::string& unit) const;

    void ShowMediationDebugger();

    // Kept in the preference store, so it holds from one run to the next.
    void SetHasUserConsent(bool consent);
    bool HasUserConsent() const;

    // --- the stand-in's own side: settings, scripts for tests, what the panels show
    AdNetworkSettings& settings() { return settings_; }
    void ScriptLoads(const std::string& unit, std::vector<AdLoadOutcome> outcomes);
    AdLoadState State(const std::string& unit) const;

    struct UnitView {
        std::string unit;
        AdFormat format;
        AdLoadState state;
    };
    std::vector<UnitView> Units() const;  // every unit asked for, in the order first asked

    enum class Panel { None, Interstitial, Rewarded, Debugger };
    Panel panel() const { return panel_; }
    // The full-screen ad may be closed now (an interstitial after closeAfterSeconds, a rewarded
    // video at any time), or the debugger is open.
    bool CanClose() const;
    // The panel's close button: ends the ad (a rewarded video closed before its countdown ran
    // out pays nothing) or closes the debugger.
    void ClosePanel();
    // A press on the advertisement itself.
    void ClickAd();
    double secondsShown() const;
    double rewardedSecondsLeft() const;
    bool rewardPaid() const { return rewardPaid_; }
    bool bannerShown() const { return banner_.shown; }
    Color bannerColor() const { return banner_.color; }
    const std::string& bannerPlacement() const { return banner_.placement; }
    std::size_t pendingNotifications() const { return queue_.size(); }

    void Animate(Engine& engine, double gameDt, double realDt) override;
    int Order() const override { return 50; }

  private:
    struct Unit {
        AdFormat format = AdFormat::Interstitial;
        AdLoadState state = AdLoadState::NotLoaded;
        double answerAt = 0;  // real time of the pending load's answer
        bool answers = true;
        AdLoadOutcome outcome;
        std::deque<AdLoadOutcome> script;
        int order = 0;
    };
    struct Banner {
        std::string unit;
        bool created = false, shown = false;
        Color color{0, 0, 0, 1};
        std::string placement;
    };

    void Load(AdFormat format, const std::string& unit);
    void Show(AdFormat format, const std::string& unit, const std::string& placement);
    bool Ready(AdFormat format, const std::string& unit) const;
    Unit& UnitOf(AdFormat format, const std::string& unit);
    AdInfo InfoOf(AdFormat format, const std::string& unit) const;
    FullscreenAdEvents& EventsOf(AdFormat format);
    // Queued for a later frame.
    void Post(std::function<void()> notification);
    void EndShow(bool hidden);
    double Now() const;

    Engine& engine_;
    AdNetworkSettings settings_;
    Random random_;
    std::string sdkKey_;
    bool initializing_ = false, initialized_ = false;
    double initAt_ = 0;
    std::map<std::string, Unit> units_;
    int nextOrder_ = 0;
    Banner banner_;

    Panel panel_ = Panel::None;
    AdFormat showing_ = AdFormat::Interstitial;
    std::string showingUnit_, showingPlacement_;
    double shownAt_ = 0;
    bool rewardPaid_ = false;

    struct Posted {
        std::uint64_t frame;
        std::function<void()> fn;
    };
    std::deque<Posted> queue_;
    std::unique_ptr<AdPanels> panels_;
};

}  // namespace wk
