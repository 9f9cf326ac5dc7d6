/*
 * Runs the attribution client's connection and logs two flags of the deferred link. Awake reads
 * the key before Start connects with it; TenjinConnect then fills inst, which the marker events
 * need. OnApplicationPause stores the wall time on leaving and compares it on return, calling
 * TenjinConnect again after a long absence.
 */
#include "services/tenjin_manager.h"

#include <algorithm>
#include <optional>

#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "platform/sdk/services.h"

namespace {

// Works on its own copy and ignores case: "TRUE" matches, "1" does not. The unsigned char
// parameter matters because std::tolower is undefined for negative char values.
bool IsTrue(std::string value) {
    std::transform(value.begin(), value.end(), value.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return value == "true";
}

void LogFlag(const wk::DeepLinkData& data, const std::string& key) {
    auto it = data.find(key);
    if (it == data.end()) return;
    wk::Log::Write("===> DeferredDeeplinkCallback ---> " + key + ": " +
                   (IsTrue(it->second) ? "True" : "False"));
}

}  // namespace

void TenjinManager::Describe(wk::TypeBuilder<TenjinManager>& t) {
    t.Setting("isVerbose", &TenjinManager::isVerbose)
        .Op("TenjinConnect", &TenjinManager::TenjinConnect)
        .Op("Marker_A", &TenjinManager::Marker_A)
        .Op("Marker_B", &TenjinManager::Marker_B);
}

void TenjinManager::Awake() {
    instance = wk::Handle<TenjinManager>(this);
    id = wk::Services::Of(engine()).config().String("attribution", "apiKey");
}

void TenjinManager::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

void TenjinManager::Start() {
    // Clears a time left by an earlier run, so that a resume with no pause before it in this run
    // does not reconnect.
    engine().prefs().SetString(kTenjinTimeKey, "");
    if (isVerbose) wk::Log::Write("Tenjin Init");
    TenjinConnect();
}

void TenjinManager::TenjinConnect() {
    if (isVerbose) wk::Log::Write("Tenjin Connect");
    inst = &wk::AttributionService::Of(engine()).ClientFor(id);
    inst->SetAppStoreType(wk::AppStore::GooglePlay);
    inst->Connect();
    if (isVerbose) inst->SetDebug(true);
    wk::Handle<TenjinManager> self(this);
    inst->GetDeeplink([self](const wk::DeepLinkData& data) {
        if (self) self->DeferredDeeplinkCallback(data);
    });
}

void TenjinManager::Marker_A() {
    // Before the first TenjinConnect inst is null and the event is dropped.
    if (inst) inst->SendEvent("tj_marker_A_level_9_test");
}

void TenjinManager::Marker_B() {
    if (inst) inst->SendEvent("tj_marker_B_level_14_test");
}

void TenjinManager::OnApplicationPause(bool paused) {
    wk::Prefs& prefs = engine().prefs();
    if (paused) {
        prefs.SetString(kTenjinTimeKey, engine().WallNow().ToText());
        return;
    }
    // An empty or unparsable time means no reconnect. Exactly 60 seconds away is still the same
    // session; 61 reconnects.
    const std::string left = prefs.GetString(kTenjinTimeKey);
    if (left.empty()) return;
    const std::optional<wk::DateTime> since = wk::DateTime::Parse(left);
    if (since && engine().WallNow().SecondsSince(*since) > kReconnectAfterSeconds) TenjinConnect();
}

void TenjinManager::DeferredDeeplinkCallback(const wk::DeepLinkData& data) {
    LogFlag(data, "clicked_tenjin_link");
    LogFlag(data, "is_first_session");
}

WK_COMPONENT(TenjinManager)
