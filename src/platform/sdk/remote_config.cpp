/*
 * Serves settings by key, taking a value from the activated document first and from the defaults
 * otherwise. Fetch starts an HTTP request and returns a task; PollEvents notices the end of the
 * request, and FetchFinished parses the document and keeps its values aside until Activate puts
 * them in force. Defaults belong before a fetch finishes, because the document's values are
 * checked against their kinds. Tasks get their outcome from PollEvents, either through the list
 * Answer fills or when the fetch ends.
 */
#include "platform/sdk/remote_config.h"

#include <algorithm>
#include <limits>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/net/json_read.h"
#include "platform/net/loggable_address.h"
#include "platform/sdk/services.h"

namespace wk {

namespace {

constexpr std::string_view kSection = "remoteConfig";
// A document full of wrong keys logs this many of them and a count of the rest.
constexpr std::size_t kRefusalsLogged = 5;

// Read in both directions, by status and by name. A status without a row here would be reported as
// UnavailableOther.
constexpr std::pair<DependencyStatus, std::string_view> kStatusNames[] = {
    {DependencyStatus::Available, "Available"},
    {DependencyStatus::UnavailableDisabled, "UnavailableDisabled"},
    {DependencyStatus::UnavailableInvalid, "UnavailableInvalid"},
    {DependencyStatus::UnavailableMissing, "UnavailableMissing"},
    {DependencyStatus::UnavailablePermission, "UnavailablePermission"},
    {DependencyStatus::UnavailableUpdating, "UnavailableUpdating"},
    {DependencyStatus::UnavailableUpdateRequired, "UnavailableUpdateRequired"},
    {DependencyStatus::UnavailableOther, "UnavailableOther"},
};

const char* KindName(const RemoteValue& v) {
    // The cases are positions in the variant, so reordering its alternatives would make the
    // messages wrong.
    switch (v.index()) {
        case 0:
            return "true or false";
        case 1:
            return "a whole number";
        default:
            return "a text";
    }
}

const char* KindName(const nlohmann::json& v) {
    switch (v.type()) {
        case nlohmann::json::value_t::boolean:
            return "true or false";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
            return "a whole number";
        case nlohmann::json::value_t::number_float:
            return "a fraction";
        case nlohmann::json::value_t::string:
            return "a text";
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::array:
            return "a list";
        default:
            return "an object";
    }
}

// A JSON value as one of the three kinds, when it is one.
std::optional<RemoteValue> ToValue(const nlohmann::json& v) {
    if (v.is_boolean()) return RemoteValue(v.get<bool>());
    if (v.is_string()) return RemoteValue(v.get<std::string>());
    // The parser stores 5 as unsigned and -5 as signed, and is_number_integer is true for both;
    // the second test leaves the unsigned ones to the range check below.
    if (v.is_number_integer() && !v.is_number_unsigned()) return RemoteValue(v.get<std::int64_t>());
    // Anything above 9223372036854775807 would turn negative in the cast, so it is refused. A
    // fraction also ends in nullopt, even one written 1.0.
    if (v.is_number_unsigned() &&
        v.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<std::int64_t>::max()))
        return RemoteValue(static_cast<std::int64_t>(v.get<std::uint64_t>()));
    return std::nullopt;
}

// Returns a pointer into `values`, good only while that list is unchanged, or null when the key is
// absent. With a repeated key the first one wins.
const RemoteValue* FindIn(const RemoteValues& values, std::string_view key) {
    for (const auto& [k, v] : values)
        if (k == key) return &v;
    return nullptr;
}

std::string Text(const RemoteValue& v) {
    if (const bool* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
    if (const std::int64_t* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
    return std::get<std::string>(v);
}

}  // namespace

std::string_view DependencyStatusName(DependencyStatus status) {
    for (const auto& [s, name] : kStatusNames)
        if (s == status) return name;
    return "UnavailableOther";
}

// Matches the whole name, case included; the caller decides what an unknown name means.
std::optional<DependencyStatus> DependencyStatusFromName(std::string_view name) {
    for (const auto& [s, n] : kStatusNames)
        if (n == name) return s;
    return std::nullopt;
}

// Separates two kinds of trouble: text that is not a JSON object fails the whole document, while a
// bad key costs only itself and is listed in `refused` with the reason.
RemoteDocument ParseRemoteDocument(std::string_view text, const RemoteValues& defaults) {
    RemoteDocument doc;
    json::ParseResult parsed = json::Parse(text);
    if (!parsed.ok) {
        doc.error = "not JSON (" + parsed.error + ")";
        return doc;
    }
    if (!parsed.value.is_object()) {
        doc.error = std::string("not an object of settings but ") + KindName(parsed.value);
        return doc;
    }
    doc.ok = true;
    for (const auto& [key, raw] : parsed.value.items()) {
        std::optional<RemoteValue> value = ToValue(raw);
        // A key without a default has nothing to be checked against and is accepted with any of
        // the three kinds.
        const RemoteValue* def = FindIn(defaults, key);
        if (!value) {
            doc.refused.push_back("\"" + key + "\": " + KindName(raw) +
                                  " is not true or false, a whole number or a text");
        } else if (def && def->index() != value->index()) {
            // Kinds are not converted: where the default is the whole number 3, the text "3" is
            // refused.
            doc.refused.push_back("\"" + key + "\": " + KindName(*value) + " where " +
                                  KindName(*def) + " is expected");
        } else {
            doc.values.emplace_back(key, std::move(*value));
        }
    }
    return doc;
}

RemoteConfig::RemoteConfig(Engine& engine) : engine_(engine) {}
RemoteConfig::~RemoteConfig() = default;

RemoteConfig& RemoteConfig::Of(Engine& engine) {
    return engine.Service<RemoteConfig>();
}

std::shared_ptr<DependencyCheck> RemoteConfig::CheckDependencies() {
    // The status is settled on the first call and kept, so an unknown name is logged once and
    // later config changes have no effect on it.
    if (!dependencyStatus_) {
        const std::string name =
            Services::Of(engine_).config().String(kSection, "dependencyStatus", "Available");
        dependencyStatus_ = DependencyStatusFromName(name);
        if (!dependencyStatus_) {
            Log::Write("remote config: remoteConfig.dependencyStatus \"" + name +
                       "\" is not a status; the check reports Available");
            dependencyStatus_ = DependencyStatus::Available;
        }
    }
    // Each call gets a check of its own, built with the status, but its outcome is set only by a
    // later PollEvents.
    auto check = std::make_shared<DependencyCheck>(*dependencyStatus_);
    Answer(check, TaskOutcome::Completed);
    return check;
}

RemoteTaskPtr RemoteConfig::SetDefaults(const RemoteValues& defaults) {
    // Replaces the whole set and does not merge: a default missing from the new list is gone.
    // Values already fetched or active are not checked again.
    defaults_ = defaults;
    auto task = std::make_shared<RemoteTask>();
    Answer(task, TaskOutcome::Completed);
    return task;
}

RemoteTaskPtr RemoteConfig::Fetch(double cacheSeconds) {
    // The joining call's cacheSeconds plays no part.
    if (fetchTask_) return fetchTask_;  // one fetch at a time: a second call joins it
    auto task = std::make_shared<RemoteTask>();
    const DateTime now = engine_.WallNow();
    // Age is counted from the last successful fetch, and a fetch time of 0 counts as none yet.
    // With cacheSeconds 3600 and a fetch at 12:00, a call at 12:30 finds 1800 s and completes
    // without a request; cacheSeconds 0 skips this test.
    if (cacheSeconds > 0 && info_.fetchTime.ToSeconds() > 0 &&
        now.SecondsSince(info_.fetchTime) < cacheSeconds) {
        Answer(task, TaskOutcome::Completed);  // what was fetched is fresh enough
        return task;
    }
    if (!minimumFetchInterval_)
        minimumFetchInterval_ =
            Services::Of(engine_).config().Double(kSection, "minimumFetchIntervalSeconds", 0);
    // Counted from the last attempt, whether or not it succeeded. With an interval of 60 and an
    // attempt at 12:00:00, a call at 12:00:45 fails and gives 12:01:00 as the end of the wait.
    if (*minimumFetchInterval_ > 0 && lastRequest_ &&
        now.SecondsSince(*lastRequest_) < *minimumFetchInterval_) {
        info_.lastFetchStatus = LastFetchStatus::Failure;
        info_.failureReason = FetchFailureReason::Throttled;
        info_.throttledEndTime = lastRequest_->AddSeconds(*minimumFetchInterval_);
        Log::Write("remote config: fetch throttled until " + info_.throttledEndTime.ToText());
        Answer(task, TaskOutcome::Failed);
        return task;
    }
    // Set before the address is looked at, so an attempt without an address also counts towards
    // the throttle.
    lastRequest_ = now;
    address_ = Services::Of(engine_).config().String(kSection, "address");
    if (address_.empty()) {
        info_.lastFetchStatus = LastFetchStatus::Failure;
        info_.failureReason = FetchFailureReason::Invalid;
        Log::Write(
            "remote config: no address set (remoteConfig.address); nothing fetched, the "
            "defaults stay");
        Answer(task, TaskOutcome::Failed);
        return task;
    }
    info_.lastFetchStatus = LastFetchStatus::Pending;
    // Stays set while the request runs: it makes later calls join, and FetchFinished needs it to
    // report the result.
    fetchTask_ = task;
    request_ = Services::Of(engine_).http().GetDocument(address_);
    return task;
}

RemoteTaskPtr RemoteConfig::Activate() {
    auto task = std::make_shared<RemoteTask>();
    // Replaces the active values as a whole, so a key missing from the newer document falls back
    // to its default. With nothing new the task still completes and the values stay.
    if (fetchedNew_) {
        active_ = fetched_;
        fetchedNew_ = false;
    }
    Answer(task, TaskOutcome::Completed);
    return task;
}

const RemoteValue* RemoteConfig::Find(std::string_view key) const {
    // Keys refused in parsing never reach active_, which is how they end up with their default.
    // The pointer is good until the next Activate or SetDefaults.
    if (const RemoteValue* v = FindIn(active_, key)) return v;
    return FindIn(defaults_, key);
}

bool RemoteConfig::GetBool(std::string_view key) const {
    const RemoteValue* v = Find(key);
    const bool* b = v ? std::get_if<bool>(v) : nullptr;
    // A missing key and a value of another kind both read as false; the text "true" is not
    // converted.
    return b && *b;
}

std::string RemoteConfig::GetString(std::string_view key) const {
    const RemoteValue* v = Find(key);
    // Unlike the other getters this takes any kind, so a whole number 5 reads as "5"; a missing
    // key gives "".
    return v ? Text(*v) : std::string();
}

std::int64_t RemoteConfig::GetInt(std::string_view key) const {
    const RemoteValue* v = Find(key);
    const std::int64_t* i = v ? std::get_if<std::int64_t>(v) : nullptr;
    // The text "12" gives 0, the same as a missing key.
    return i ? *i : 0;
}

void RemoteConfig::Answer(const RemoteTaskPtr& task, TaskOutcome outcome) {
    // The outcome is not set here, so the caller gets the task back still unanswered. The entry
    // shares ownership, so the task lives on even if the caller drops it.
    due_.push_back({task, outcome});
}

void RemoteConfig::PollEvents(Engine&) {
    // Answers given during the last frame; answers given now wait for the next one.
    std::vector<Due> due;
    due.swap(due_);
    for (Due& d : due) d.task->outcome_ = d.outcome;
    // A finished fetch sets its task's outcome right here, without going through due_.
    if (request_ && request_->Done()) FetchFinished();
}

void RemoteConfig::FetchFailed(FetchFailureReason reason, TaskOutcome outcome) {
    // Touches only the status and the task. The active values, anything waiting for Activate and
    // the last fetch time stay as they were.
    info_.lastFetchStatus = LastFetchStatus::Failure;
    info_.failureReason = reason;
    fetchTask_->outcome_ = outcome;
}

void RemoteConfig::FetchFinished() {
    // Taken out of the member so that PollEvents does not finish the same request twice.
    HttpRequestPtr request = std::move(request_);
    const std::string where = "remote config: " + LoggableAddress(address_) + ": ";
    // Tested ahead of Ok so that a cancelled request ends as Cancelled and not as Failed.
    if (request->Error() == "cancelled") {
        Log::Write(where + "fetch cancelled; the values in force stay");
        FetchFailed(FetchFailureReason::Error, TaskOutcome::Cancelled);
    } else if (!request->Ok()) {
        Log::Write(where + request->Error() + "; the values in force stay");
        FetchFailed(FetchFailureReason::Error, TaskOutcome::Failed);
    } else if (RemoteDocument doc = ParseRemoteDocument(request->Text(), defaults_); !doc.ok) {
        Log::Write(where + doc.error + "; the values in force stay");
        FetchFailed(FetchFailureReason::Error, TaskOutcome::Failed);
    } else {
        // Refused keys do not fail the fetch. With 12 of them, five are logged by name and one
        // more line counts the other 7.
        for (std::size_t i = 0; i < doc.refused.size() && i < kRefusalsLogged; ++i)
            Log::Write(where + doc.refused[i] + "; it keeps its default");
        if (doc.refused.size() > kRefusalsLogged)
            Log::Write(where + std::to_string(doc.refused.size() - kRefusalsLogged) +
                       " more keys refused");
        // Only set aside: the getters go on answering from active_ until Activate. A second fetch
        // before that overwrites this one.
        fetched_ = std::move(doc.values);
        fetchedNew_ = true;
        info_.lastFetchStatus = LastFetchStatus::Success;
        // Set on success alone, so a failed fetch does not make old values look fresh to the cache
        // test in Fetch.
        info_.fetchTime = engine_.WallNow();
        fetchTask_->outcome_ = TaskOutcome::Completed;
    }
    // Comes last because the branches above still use the task; from here on Fetch may start a new
    // request.
    fetchTask_.reset();
}

}  // namespace wk
