/*
 * Start runs a chain of steps: c_CheckDependencies waits for the service, InitAnalytics and
 * InitRemote prepare it, and FetchDataAsync follows later through Invoke. When the fetch ends,
 * FetchComplete looks at the service's status and on success calls GrabData, which fills the
 * public fields and ends in ChangeGameData, the step that copies the ad pacing to AdsManager. The
 * level and tutorial reports stand apart from this chain and go straight to analytics through
 * Report.
 */
#include "services/firebase_manager.h"

#include <limits>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/sdk/analytics.h"
#include "services/ads_manager.h"

namespace {

const char* TrueFalse(bool b) {
    return b ? "True" : "False";
}

}  // namespace

// Apart from isVerbose, the setting names are the same texts as the remote keys used in InitRemote
// and GrabData.
void FirebaseManager::Describe(wk::TypeBuilder<FirebaseManager>& t) {
    t.Setting("isVerbose", &FirebaseManager::isVerbose)
        .Setting("ads", &FirebaseManager::ads)
        .Setting("ab1", &FirebaseManager::ab1)
        .Setting("ab2", &FirebaseManager::ab2)
        .Setting("ab3", &FirebaseManager::ab3)
        .Setting("ab4", &FirebaseManager::ab4)
        .Setting("firstTimeAdsInLevel", &FirebaseManager::firstTimeAdsInLevel)
        .Setting("typeDelay", &FirebaseManager::typeDelay)
        .Setting("delay", &FirebaseManager::delay)
        .Setting("count", &FirebaseManager::count)
        .Setting("useBanners", &FirebaseManager::useBanners)
        .Op("FetchDataAsync", &FirebaseManager::FetchDataAsync);
}

// The last manager to awake becomes instance.
void FirebaseManager::Awake() {
    instance = this;
}

void FirebaseManager::Start() {
    StartRoutine(c_CheckDependencies());
}

wk::Routine FirebaseManager::c_CheckDependencies() {
    std::shared_ptr<wk::DependencyCheck> check = wk::RemoteConfig::Of(engine()).CheckDependencies();
    co_await wk::WaitFor(check);
    if (check->Status() != wk::DependencyStatus::Available) {
        // Nothing else this run: no defaults, no fetch, no login.
        Verbose("Could not resolve all Firebase dependencies: " +
                std::string(wk::DependencyStatusName(check->Status())));
        co_return;
    }
    InitAnalytics();
    InitRemote();
    // The text matches the Op name registered in Describe; rename the two together.
    Invoke("FetchDataAsync", 1);
}

// Collection is switched on before the login event, so that the event is not logged while
// collection may still be off.
void FirebaseManager::InitAnalytics() {
    Verbose("Firebase - Analytics");
    wk::Analytics& analytics = wk::Analytics::Of(engine());
    analytics.SetCollectionEnabled(true);
    analytics.LogEvent(wk::Analytics::kEventLogin);
}

// Reads the fields while they still hold the scene's values, so it has to run before GrabData
// overwrites them. Each key must be spelled as in GrabData, which reads it back by the same text.
// The integers go in as 64-bit values, the width that GetInt returns.
void FirebaseManager::InitRemote() {
    Verbose("Firebase - Remote");
    // Handed over without waiting for the service to take them.
    wk::RemoteConfig::Of(engine()).SetDefaults({
        {"ads", ads},
        {"ab1", ab1},
        {"ab2", ab2},
        {"ab3", ab3},
        {"ab4", ab4},
        {"typeDelay", typeDelay},
        {"count", std::int64_t{count}},
        {"firstTimeAdsInLevel", std::int64_t{firstTimeAdsInLevel}},
        {"delay", std::int64_t{delay}},
        {"useBanners", useBanners},
    });
    Verbose("RemoteConfig configured and ready!");
}

void FirebaseManager::FetchDataAsync() {
    Verbose("Fetching data...");
    StartRoutine(c_FetchComplete(wk::RemoteConfig::Of(engine()).Fetch(0)));
}

// Takes the task pointer by value because a coroutine keeps its parameters across the wait; a
// reference to the caller's temporary would dangle by then. The same holds for c_Activated.
wk::Routine FirebaseManager::c_FetchComplete(wk::RemoteTaskPtr fetch) {
    co_await wk::WaitFor(fetch);
    FetchComplete(*fetch);
}

// The first switch only picks a log line for this task's outcome. What happens next rests on
// lastFetchStatus, read from the service: only Success activates and grabs values, and the other
// states leave the fields as they are.
void FirebaseManager::FetchComplete(const wk::RemoteTask& fetch) {
    switch (fetch.Outcome()) {
        case wk::TaskOutcome::Cancelled:
            Verbose("Fetch canceled.");
            break;
        case wk::TaskOutcome::Failed:
            Verbose("Fetch encountered an error.");
            break;
        default:
            Verbose("Fetch completed successfully!");
            break;
    }
    wk::RemoteConfig& remote = wk::RemoteConfig::Of(engine());
    const wk::FetchInfo& info = remote.Info();
    switch (info.lastFetchStatus) {
        case wk::LastFetchStatus::Success:
            StartRoutine(c_Activated(remote.Activate()));
            GrabData();  // without waiting for the activation
            break;
        case wk::LastFetchStatus::Failure:
            // A failure with some other reason ends here without a line of its own.
            if (info.failureReason == wk::FetchFailureReason::Throttled)
                Verbose("Fetch throttled until " + info.throttledEndTime.ToText());
            else if (info.failureReason == wk::FetchFailureReason::Error)
                Verbose("Fetch failed for unknown reason");
            break;
        case wk::LastFetchStatus::Pending:
            Verbose("Latest Fetch call still pending.");
            break;
    }
}

wk::Routine FirebaseManager::c_Activated(wk::RemoteTaskPtr activation) {
    co_await wk::WaitFor(activation);
    Verbose("Remote data loaded and ready (last fetch time " +
            wk::RemoteConfig::Of(engine()).Info().fetchTime.ToText() + ").");
}

// The check comes before the narrowing cast, which would otherwise change the value silently. With
// a 32-bit int, a remote delay of 3000000000 is above 2147483647, so it is logged and a delay of
// 60 stays 60; the two limits themselves are accepted.
void FirebaseManager::ReadInt(const char* key, int& field) const {
    const std::int64_t v = wk::RemoteConfig::Of(engine()).GetInt(key);
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        // Always written: a value the game cannot hold is a fault of the remote document.
        wk::Log::Write("FirebaseManager: \"" + std::string(key) + "\" = " + std::to_string(v) +
                       " is out of range; it stays " + std::to_string(field));
        return;
    }
    field = static_cast<int>(v);
}

// Overwrites the fields one by one and calls ChangeGameData last, so that the ads manager gets the
// complete new set. Only the integers are checked on the way in; switches and the pacing text are
// taken as read, and an unknown text is dealt with in PacingFromText.
void FirebaseManager::GrabData() {
    Verbose("Grabbing data...");
    wk::RemoteConfig& remote = wk::RemoteConfig::Of(engine());
    ads = remote.GetBool("ads");
    ab1 = remote.GetBool("ab1");
    ab2 = remote.GetBool("ab2");
    ab3 = remote.GetBool("ab3");
    ab4 = remote.GetBool("ab4");
    typeDelay = remote.GetString("typeDelay");
    ReadInt("delay", delay);
    ReadInt("count", count);
    ReadInt("firstTimeAdsInLevel", firstTimeAdsInLevel);
    useBanners = remote.GetBool("useBanners");
    Verbose("Current Data:");
    Verbose(std::string("ads: ") + TrueFalse(ads));
    Verbose(std::string("ab1: ") + TrueFalse(ab1));
    Verbose(std::string("ab2: ") + TrueFalse(ab2));
    Verbose(std::string("ab3: ") + TrueFalse(ab3));
    Verbose(std::string("ab4: ") + TrueFalse(ab4));
    Verbose("typeDelay: " + typeDelay);
    Verbose("delay: " + std::to_string(delay));
    Verbose("count: " + std::to_string(count));
    Verbose("firstTimeAdsInLevel: " + std::to_string(firstTimeAdsInLevel));
    Verbose(std::string("useBanners: ") + TrueFalse(useBanners));
    ChangeGameData();
}

// The comparison is case-sensitive: "count" gives Count, while "Count" or an empty text gives
// Unchanged.
FirebaseManager::PacingChoice FirebaseManager::PacingFromText(const std::string& text) {
    if (text == "delay") return PacingChoice::Delay;
    if (text == "count") return PacingChoice::Count;
    return PacingChoice::Unchanged;
}

void FirebaseManager::ChangeGameData() {
    Verbose("Change Data - Succsefull");
    AdsManager* adsManager = AdsManager::instance.get();
    // Without an ads manager, or with its getRemoteConfig off, the values stay in this component's
    // fields and ad pacing is not touched.
    if (!adsManager || !adsManager->getRemoteConfig) return;
    Verbose("Change Data - Ready");
    adsManager->isAdsAllowed = ads;
    switch (PacingFromText(typeDelay)) {
        case PacingChoice::Delay:
            adsManager->typeDelay = TypeDelay::Delay;
            break;
        case PacingChoice::Count:
            adsManager->typeDelay = TypeDelay::Count;
            break;
        // The mode stays as the ads manager has it, but the count and delay below are still
        // replaced.
        case PacingChoice::Unchanged:
            break;
    }
    adsManager->adsCount = count;
    adsManager->adsDelay = delay;
    adsManager->isUseBanner = useBanners;
}

// The event is logged whatever isVerbose says; the switch silences only the text line.
void FirebaseManager::Report(const std::string& line, const std::string& event) {
    Verbose("<color=orange>" + line + "</color>");
    wk::Analytics::Of(engine()).LogEvent(event);
}

// Level "2_7" is sent as the event Level_2_7_Start. The finish, skip and lose reports build their
// names the same way, so a change to the level text changes the event names too.
void FirebaseManager::StartLevel(const std::string& level) {
    Report("Start level " + level, "Level_" + level + "_Start");
}

void FirebaseManager::FinishLevel(const std::string& level) {
    Report("Fifnished level " + level, "Level_" + level + "_Finish");
}

void FirebaseManager::SkipLevel(const std::string& level) {
    Report("Skip level " + level, "Level_" + level + "_Skip");
}

// The log line says "Lose", but the event ends in _Fail.
void FirebaseManager::LoseLevel(const std::string& level) {
    Report("Lose level " + level, "Level_" + level + "_Fail");
}

// The tutorial reports use the event names defined by the analytics class instead of building one
// from a level.
void FirebaseManager::TutorialStart() {
    Report("Tutorial Start", std::string(wk::Analytics::kEventTutorialBegin));
}

void FirebaseManager::TutorialFinish() {
    Report("Tutorial Finish", std::string(wk::Analytics::kEventTutorialComplete));
}

// Callers build their text before this check, so the joining is paid for even when nothing is
// written.
void FirebaseManager::Verbose(const std::string& line) const {
    if (isVerbose) wk::Log::Write(line);
}

WK_COMPONENT(FirebaseManager)
