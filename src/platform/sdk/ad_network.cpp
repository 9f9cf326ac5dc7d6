/*
 * Simulates an ad SDK as a small state machine that the frame step drives. Public calls change
 * state at once and put their notifications in a queue; Animate completes initialisation, answers
 * due loads, pays rewards and then delivers what earlier frames queued. A full-screen unit goes
 * from loading to ready or failed, from ready to showing, and back to not loaded when its ad
 * closes. A key has to be set and initialisation finished before a load does anything. The ads and
 * the debugger share one panel slot, which the panels read back each frame to draw themselves.
 */
#include "platform/sdk/ad_network.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "platform/sdk/ad_panels.h"
#include "platform/sdk/services.h"

namespace wk {

namespace {

struct CodeName {
    AdErrorCode code;
    const char* name;
    const char* message;
};
// The Unspecified row has to stay first, because Describe falls back to index 0 for a code that
// has no row. Names are looked up in the same table, so a code with a row here converts to its
// name and back.
constexpr std::array kCodes{
    CodeName{AdErrorCode::Unspecified, "Unspecified", "Something went wrong"},
    CodeName{AdErrorCode::NoFill, "NoFill", "No ad to show at the moment"},
    CodeName{AdErrorCode::AdLoadFailed, "AdLoadFailed", "The ad failed to load"},
    CodeName{AdErrorCode::NetworkError, "NetworkError", "The ad server could not be reached"},
    CodeName{AdErrorCode::NetworkTimeout, "NetworkTimeout", "The ad server took too long"},
    CodeName{AdErrorCode::NoNetwork, "NoNetwork", "There is no network connection"},
    CodeName{AdErrorCode::FullscreenAdAlreadyShowing, "FullscreenAdAlreadyShowing",
             "Another full-screen ad is showing"},
    CodeName{AdErrorCode::FullscreenAdNotReady, "FullscreenAdNotReady",
             "No ad is loaded for this unit"},
};

const CodeName& Describe(AdErrorCode code) {
    for (const CodeName& c : kCodes)
        if (c.code == code) return c;
    return kCodes[0];
}

AdError ErrorOf(AdErrorCode code) {
    return {code, Describe(code).message};
}

}  // namespace

const char* AdErrorCodeName(AdErrorCode code) {
    return Describe(code).name;
}

std::optional<AdErrorCode> AdErrorCodeFromName(std::string_view name) {
    for (const CodeName& c : kCodes)
        if (name == c.name) return c.code;
    return std::nullopt;
}

const char* AdFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial:
            return "INTER";
        case AdFormat::Rewarded:
            return "REWARDED";
        case AdFormat::Banner:
            return "BANNER";
    }
    // Reached only by a value outside the enum; callers then get an empty string rather than a
    // null pointer.
    return "";
}

const char* AdLoadStateName(AdLoadState state) {
    switch (state) {
        case AdLoadState::NotLoaded:
            return "not loaded";
        case AdLoadState::Loading:
            return "loading";
        case AdLoadState::Ready:
            return "ready";
        case AdLoadState::Showing:
            return "showing";
        case AdLoadState::Failed:
            return "failed";
    }
    return "";
}

// Each setting passes the struct's own initial value along as the default. Negative times are
// raised to 0, which makes the event due at the next Animate, and a fill rate of 1.4 becomes 1.
// initSeconds is not read from the configuration.
AdNetworkSettings AdNetworkSettings::FromConfig(const ServiceConfig& c) {
    AdNetworkSettings s;
    s.sdkKey = c.String("ads", "sdkKey");
    s.loadSeconds = std::max(0.0, c.Double("ads", "loadSeconds", s.loadSeconds));
    s.fillRate = std::clamp(c.Double("ads", "fillRate", s.fillRate), 0.0, 1.0);
    s.closeAfterSeconds = std::max(0.0, c.Double("ads", "closeAfterSeconds", s.closeAfterSeconds));
    s.rewardedSeconds = std::max(0.0, c.Double("ads", "rewardedSeconds", s.rewardedSeconds));
    s.bannerHeight =
        static_cast<float>(std::clamp(c.Double("ads", "bannerHeight", s.bannerHeight), 0.0, 300.0));
    s.seed = static_cast<std::uint64_t>(c.Int("ads", "seed", 1));
    return s;
}

AdNetwork::AdNetwork(Engine& engine) : engine_(engine) {}
// Defined here because the header only forward-declares AdPanels, and destroying the unique_ptr to
// it needs the complete type.
AdNetwork::~AdNetwork() = default;

// Settings and seed are applied only when the service is first made, so later calls keep changes
// made through settings() and the position in the random sequence. The configured sdkKey stays in
// the settings; InitializeSdk checks only the key given to SetSdkKey.
AdNetwork& AdNetwork::Of(Engine& engine) {
    if (AdNetwork* n = engine.FindService<AdNetwork>()) return *n;
    AdNetwork& n = engine.Service<AdNetwork>();
    n.settings_ = AdNetworkSettings::FromConfig(Services::Of(engine).config());
    n.random_.Seed(n.settings_.seed);
    return n;
}

bool AdNetwork::IsValidSdkKey(std::string_view key) {
    return key.size() == kSdkKeyLength && std::all_of(key.begin(), key.end(), [](char ch) {
               // The cast matters: std::isalnum is undefined for negative values, which a plain
               // char can hold for non-ASCII bytes.
               return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-';
           });
}

double AdNetwork::Now() const {
    return engine_.time().realtime;
}

// The frame stamp is what delays delivery: Animate runs an entry only in a frame after the one
// stamped here. Callbacks run after the caller has returned, so they must hold their strings and
// infos by value.
void AdNetwork::Post(std::function<void()> notification) {
    queue_.push_back({engine_.time().frameCount, std::move(notification)});
}

// ------------------------------------------------------------------ SDK

void AdNetwork::InitializeSdk() {
    if (initialized_) {
        // Asked again (a new owner): it hears that the SDK is up, as the first one did.
        Post([this] { OnSdkInitializedEvent.Emit(); });
        return;
    }
    // A repeated call during the wait neither restarts the timer nor adds a second notification.
    if (initializing_) return;
    if (!IsValidSdkKey(sdkKey_)) {
        Log::Write("Ad network: the SDK key is not " + std::to_string(kSdkKeyLength) +
                   " letters, digits, '_' or '-' (" + std::to_string(sdkKey_.size()) +
                   " characters given); the SDK is not initialised");
        return;
    }
    initializing_ = true;
    // Animate finishes the job: with the default 0.5 s, a call at 10.0 s completes in the first
    // frame at or after 10.5 s.
    initAt_ = Now() + settings_.initSeconds;
}

// ------------------------------------------------------------------ full-screen ads

AdNetwork::Unit& AdNetwork::UnitOf(AdFormat format, const std::string& unit) {
    // An existing unit is returned unchanged, including its format. The order number is kept
    // because the map itself sorts by name, and std::map references stay valid when other units
    // are added later.
    auto [it, added] = units_.try_emplace(unit);
    if (added) {
        it->second.format = format;
        it->second.order = nextOrder_++;
    }
    return it->second;
}

AdInfo AdNetwork::InfoOf(AdFormat format, const std::string& unit) const {
    AdInfo info;
    info.adUnitIdentifier = unit;
    info.format = AdFormatName(format);
    info.creativeIdentifier = format == AdFormat::Rewarded ? "house-video-1" : "house-ad-1";
    // For full-screen ads this is the placement of the last accepted show. Show therefore writes
    // its own argument over it, since a refused show never updates showingPlacement_.
    info.placement = format == AdFormat::Banner ? banner_.placement : showingPlacement_;
    info.revenue = format == AdFormat::Banner ? 0.0001 : 0.002;
    return info;
}

// The returned references are to members, so queued callbacks may hold them as long as the network
// lives. The reward signal is not in the base type, so Animate emits it on Rewarded directly.
FullscreenAdEvents& AdNetwork::EventsOf(AdFormat format) {
    if (format == AdFormat::Rewarded) return Rewarded;
    return Interstitial;
}

// Outcomes are appended, so several calls add up. A unit may be scripted before its first load;
// Load then sets the format.
void AdNetwork::ScriptLoads(const std::string& unit, std::vector<AdLoadOutcome> outcomes) {
    auto [it, added] = units_.try_emplace(unit);
    if (added) it->second.order = nextOrder_++;
    for (auto& o : outcomes) it->second.script.push_back(o);
}

AdLoadState AdNetwork::State(const std::string& unit) const {
    // Looks up with find so that asking about an unknown unit does not create it and make it
    // appear in Units().
    auto it = units_.find(unit);
    return it == units_.end() ? AdLoadState::NotLoaded : it->second.state;
}

std::vector<AdNetwork::UnitView> AdNetwork::Units() const {
    // Sorts pointers to avoid copying each unit with its script. The key must be const here to
    // match the map's element type.
    std::vector<const std::pair<const std::string, Unit>*> all;
    for (auto& u : units_) all.push_back(&u);
    std::sort(all.begin(), all.end(),
              [](auto* a, auto* b) { return a->second.order < b->second.order; });
    std::vector<UnitView> out;
    for (auto* u : all) out.push_back({u->first, u->second.format, u->second.state});
    return out;
}

// Only NotLoaded and Failed units can start a load. A call before initialisation is dropped
// without a notification and is not retried later, though the unit is already recorded and shows
// up in Units().
void AdNetwork::Load(AdFormat format, const std::string& unit) {
    Unit& u = UnitOf(format, unit);
    u.format = format;
    // One load at a time per unit, as the SDK does; a loaded ad stays until it is shown.
    if (!initialized_ || u.state == AdLoadState::Loading || u.state == AdLoadState::Ready ||
        u.state == AdLoadState::Showing)
        return;
    // The outcome is settled now and only revealed at answerAt, so the fill draws follow the order
    // of the Load calls, not the order of the answers.
    u.state = AdLoadState::Loading;
    u.answerAt = Now() + settings_.loadSeconds;
    if (!u.script.empty()) {
        u.outcome = u.script.front();
        u.script.pop_front();
    } else {
        // The rate becomes a whole threshold in thousandths: 0.8 gives 800, so draws 0 to 799
        // fill. Adding 0.5 rounds products that land just below a whole number.
        const int permille = static_cast<int>(settings_.fillRate * 1000 + 0.5);
        u.outcome = random_.Range(0, 1000) < permille ? AdLoadOutcome::Filled()
                                                      : AdLoadOutcome::Failed(AdErrorCode::NoFill);
    }
}

bool AdNetwork::Ready(AdFormat format, const std::string& unit) const {
    auto it = units_.find(unit);
    // The format has to match too: a loaded rewarded unit is not ready as an interstitial.
    return initialized_ && it != units_.end() && it->second.format == format &&
           it->second.state == AdLoadState::Ready;
}

bool AdNetwork::IsInterstitialReady(const std::string& unit) const {
    return Ready(AdFormat::Interstitial, unit);
}

bool AdNetwork::IsRewardedAdReady(const std::string& unit) const {
    return Ready(AdFormat::Rewarded, unit);
}

void AdNetwork::Show(AdFormat format, const std::string& unit, const std::string& placement) {
    FullscreenAdEvents& events = EventsOf(format);
    AdInfo info = InfoOf(format, unit);
    info.placement = placement;
    // This check comes first, so a unit that is not loaded still reports AlreadyShowing while
    // another ad is up. An open debugger does not block; the ad takes over its panel.
    if (panel_ == Panel::Interstitial || panel_ == Panel::Rewarded) {
        Post([&events, unit, info] {
            events.OnAdDisplayFailedEvent.Emit(
                unit, ErrorOf(AdErrorCode::FullscreenAdAlreadyShowing), info);
        });
        return;
    }
    if (!Ready(format, unit)) {
        Post([&events, unit, info] {
            events.OnAdDisplayFailedEvent.Emit(unit, ErrorOf(AdErrorCode::FullscreenAdNotReady),
                                               info);
        });
        return;
    }
    // Ready has just found this unit, so the subscript cannot create one.
    units_[unit].state = AdLoadState::Showing;
    panel_ = format == AdFormat::Rewarded ? Panel::Rewarded : Panel::Interstitial;
    showing_ = format;
    showingUnit_ = unit;
    showingPlacement_ = placement;
    shownAt_ = Now();
    // Cleared per show, otherwise a reward paid for the previous video would suppress this one's.
    rewardPaid_ = false;
    // One queue entry for both events keeps displayed ahead of revenue and delivers them in the
    // same frame.
    Post([&events, unit, info] {
        events.OnAdDisplayedEvent.Emit(unit, info);
        events.OnAdRevenuePaidEvent.Emit(unit, info);
    });
}

double AdNetwork::secondsShown() const {
    return panel_ == Panel::None ? 0 : Now() - shownAt_;
}

// With 15 s configured and 4.2 s shown, 10.8 is left. Other panels also give 0, so a caller must
// check the panel before reading 0 as a finished countdown.
double AdNetwork::rewardedSecondsLeft() const {
    if (panel_ != Panel::Rewarded) return 0;
    return std::max(0.0, settings_.rewardedSeconds - secondsShown());
}

bool AdNetwork::CanClose() const {
    switch (panel_) {
        case Panel::None:
            return false;
        case Panel::Interstitial:
            return secondsShown() >= settings_.closeAfterSeconds;
        case Panel::Rewarded:
        case Panel::Debugger:
            return true;
    }
    return false;
}

void AdNetwork::ClosePanel() {
    if (!CanClose()) return;
    // The debugger has no unit. showing_ still names the last ad, so going through EndShow would
    // announce that ad as hidden again.
    if (panel_ == Panel::Debugger) {
        panel_ = Panel::None;
        return;
    }
    EndShow(true);
}

void AdNetwork::EndShow(bool hidden) {
    const AdFormat format = showing_;
    const std::string unit = showingUnit_;
    const AdInfo info = InfoOf(format, unit);
    panel_ = Panel::None;
    // The ad is used up and must be loaded again. This happens before the hidden event is
    // delivered, so its handler can call Load straight away.
    if (auto it = units_.find(unit); it != units_.end()) it->second.state = AdLoadState::NotLoaded;
    FullscreenAdEvents& events = EventsOf(format);
    if (hidden) Post([&events, unit, info] { events.OnAdHiddenEvent.Emit(unit, info); });
}

void AdNetwork::ClickAd() {
    if (panel_ != Panel::Interstitial && panel_ != Panel::Rewarded) return;
    FullscreenAdEvents& events = EventsOf(showing_);
    const std::string unit = showingUnit_;
    const AdInfo info = InfoOf(showing_, unit);
    // A click leaves the panel open and the unit showing; each press queues its own event.
    Post([&events, unit, info] { events.OnAdClickedEvent.Emit(unit, info); });
}

// ------------------------------------------------------------------ banner, debugger, consent

void AdNetwork::CreateBanner(const std::string& unit, BannerPosition) {
    // There is one banner. Creating it for another unit moves it to that id and keeps its colour,
    // placement and visibility.
    banner_.unit = unit;
    banner_.created = true;
    // Banners skip the load cycle: ready at once, with no delay and no notification.
    UnitOf(AdFormat::Banner, unit).state = AdLoadState::Ready;
}

void AdNetwork::SetBannerBackgroundColor(const std::string& unit, Color color) {
    if (unit == banner_.unit) banner_.color = color;
}

void AdNetwork::SetBannerPlacement(const std::string& unit, const std::string& placement) {
    if (unit == banner_.unit) banner_.placement = placement;
}

void AdNetwork::ShowBanner(const std::string& unit) {
    if (banner_.created && unit == banner_.unit) banner_.shown = true;
}

void AdNetwork::HideBanner(const std::string& unit) {
    if (unit == banner_.unit) banner_.shown = false;
}

UiRect AdNetwork::GetBannerLayout(const std::string& unit) const {
    if (!banner_.created || unit != banner_.unit) return {};
    // Keeps a 320 by 50 shape, measured from the middle of the top edge: height 75 gives width
    // 480, x -240 and y -75. The result is the same whether the banner is shown or hidden.
    const float width = 320 * settings_.bannerHeight / 50;
    return {-width / 2, -settings_.bannerHeight, width, settings_.bannerHeight};
}

void AdNetwork::ShowMediationDebugger() {
    // Does nothing while an ad is up, so the debugger cannot replace it.
    if (panel_ == Panel::None) panel_ = Panel::Debugger;
}

void AdNetwork::SetHasUserConsent(bool consent) {
    engine_.prefs().SetInt(kConsentKey, consent ? 1 : 0);
}

bool AdNetwork::HasUserConsent() const {
    return engine_.prefs().GetInt(kConsentKey) != 0;
}

// ------------------------------------------------------------------ the frame

void AdNetwork::Animate(Engine& engine, double, double) {
    // Read once, so initialisation and load answers in this frame are judged against the same
    // time. What gets posted below carries this frame's number and is not delivered until a later
    // call.
    const double now = Now();
    if (initializing_ && now >= initAt_) {
        initializing_ = false;
        initialized_ = true;
        Post([this] { OnSdkInitializedEvent.Emit(); });
    }
    // Post only queues, so no handler can add units during this loop. Answers due in the same
    // frame are queued in unit name order, as the map is sorted.
    for (auto& [unit, u] : units_) {
        if (u.state != AdLoadState::Loading || now < u.answerAt) continue;
        // The unit stays in Loading, so further Load calls for it return early.
        if (u.outcome.kind == AdLoadOutcome::Kind::NoAnswer) continue;  // loading for ever
        FullscreenAdEvents& events = EventsOf(u.format);
        const std::string id = unit;
        if (u.outcome.kind == AdLoadOutcome::Kind::Fill) {
            u.state = AdLoadState::Ready;
            const AdInfo info = InfoOf(u.format, unit);
            Post([&events, id, info] { events.OnAdLoadedEvent.Emit(id, info); });
        } else {
            u.state = AdLoadState::Failed;
            const AdError error = ErrorOf(u.outcome.code);
            Post([&events, id, error] { events.OnAdLoadFailedEvent.Emit(id, error); });
        }
    }
    // The reward is paid while the video is still open, and the flag stops it from repeating each
    // frame. Closing before this check sees the countdown at 0 pays nothing.
    if (panel_ == Panel::Rewarded && !rewardPaid_ && rewardedSecondsLeft() <= 0) {
        rewardPaid_ = true;
        const std::string unit = showingUnit_;
        const AdInfo info = InfoOf(AdFormat::Rewarded, unit);
        Post([this, unit, info] {
            Rewarded.OnAdReceivedRewardEvent.Emit(unit, AdReward{"coins", 1}, info);
        });
    }

    // Only what an earlier frame posted: a handler's own posts wait for the next one.
    const std::uint64_t frame = engine.time().frameCount;
    while (!queue_.empty() && queue_.front().frame < frame) {
        // Taken out and popped before the call, because the handler may post and so change the
        // queue. Something it posts in frame 11 is stamped 11, which fails the strict comparison
        // and ends the loop.
        auto fn = std::move(queue_.front().fn);
        queue_.pop_front();
        fn();
    }

    // Built on first need, so a run that shows nothing creates no ad canvas. Once made, the panels
    // are synced each frame, after the handlers, so state changed by a handler is drawn at once.
    if (!panels_ && (panel_ != Panel::None || banner_.shown))
        panels_ = std::make_unique<AdPanels>(engine, *this);
    if (panels_) panels_->Sync();
}

}  // namespace wk
