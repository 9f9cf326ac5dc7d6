#pragma once
// The remote configuration stand-in, one per engine (RemoteConfig::Of(engine)): the availability
// check of the online services, defaults, fetch, activation and typed reads, as a phone's
// remote-configuration SDK offers them.
//
// A fetch is an HTTP GET of remoteConfig.address through the engine's HTTP client (its limits
// apply: http and https only, timeouts, redirects, byte cap). The document is one JSON object of
// key -> true/false, a whole number or a text:
//   {"ads": true, "typeDelay": "count", "count": 3}
// A key that has a default must carry the default's type; one that does not ("count": "five"
// where the default is 3) keeps its default and is logged, and the other keys still apply. A key
// without a default takes any of the three types; null, arrays, objects and fractions are
// refused the same way. A document that does not arrive, is not JSON or is not an object fails
// the fetch: it is logged naming the address (credentials and query left out) and the values in
// force stay.
//
// Every call that the SDK answers asynchronously returns a task that finishes at the start of a
// later frame (never inside the call), so routines await it with WaitFor. The stand-in does the
// work of defaults and activation at once; only the answer comes later, as the SDK's would.
//
// Nothing is kept between runs: each run starts from its defaults and fetches again. The minimum
// fetch interval (remoteConfig.minimumFetchIntervalSeconds, 0 for none) throttles fetches within
// a run, counted from the last request on the wall clock.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/async_op.h"
#include "platform/core/clock.h"
#include "platform/core/subsystem.h"
#include "platform/net/http_client.h"

namespace wk {

class Engine;

enum class TaskOutcome { Pending, Completed, Failed, Cancelled };

// An answer of the service that arrives on a later frame.
class RemoteTask : public AsyncOp {
  public:
    bool Done() const override { return outcome_ != TaskOutcome::Pending; }
    TaskOutcome Outcome() const { return outcome_; }

  private:
    friend class RemoteConfig;
    TaskOutcome outcome_ = TaskOutcome::Pending;
};
using RemoteTaskPtr = std::shared_ptr<RemoteTask>;

// What the availability check reports: available, or why the services cannot run.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdateRequired,
    UnavailableOther,
};
std::string_view DependencyStatusName(DependencyStatus status);
std::optional<DependencyStatus> DependencyStatusFromName(std::string_view name);

class DependencyCheck final : public RemoteTask {
  public:
    explicit DependencyCheck(DependencyStatus status) : status_(status) {}
    // Meaningful once Done().
    DependencyStatus Status() const { return status_; }

  private:
    DependencyStatus status_;
};

enum class LastFetchStatus { Success, Failure, Pending };
enum class FetchFailureReason { Invalid, Throttled, Error };

struct FetchInfo {
    // Before any fetch: a failure with reason Invalid (nothing has failed, nothing fetched).
    LastFetchStatus lastFetchStatus = LastFetchStatus::Failure;
    FetchFailureReason failureReason = FetchFailureReason::Invalid;
    DateTime throttledEndTime;  // a throttled fetch: when fetching is allowed again
    DateTime fetchTime;         // the last successful fetch; 1970-01-01 before the first
};

using RemoteValue = std::variant<bool, std::int64_t, std::string>;
using RemoteValues = std::vector<std::pair<std::string, RemoteValue>>;

class RemoteConfig final : public Subsystem {
  public:
    explicit RemoteConfig(Engine& engine);
    ~RemoteConfig() override;

    static RemoteConfig& Of(Engine& engine);

    // --- availability. The status comes from remoteConfig.dependencyStatus ("Available" or
    // one of the Unavailable… names) unless set here.
    std::shared_ptr<DependencyCheck> CheckDependencies();
    void SetDependencyStatus(DependencyStatus status) { dependencyStatus_ = status; }

    // --- values
    RemoteTaskPtr SetDefaults(const RemoteValues& defaults);
    // Fetches unless a successful fetch is younger than cacheSeconds (0: always fetch).
    RemoteTaskPtr Fetch(double cacheSeconds);
    const FetchInfo& Info() const { return info_; }
    // Makes the values of the last successful fetch current (nothing changes without one).
    RemoteTaskPtr Activate();
    // The current value: fetched and activated, else the default, else false / "" / 0. A value
    // of another type reads as its text form (String) or as false / 0.
    bool GetBool(std::string_view key) const;
    std::string GetString(std::string_view key) const;
    std::int64_t GetInt(std::string_view key) const;

    void SetMinimumFetchInterval(double seconds) { minimumFetchInterval_ = seconds; }

    // Hands back the answers due this frame.
    void PollEvents(Engine& engine) override;

  private:
    struct Due {
        RemoteTaskPtr task;
        TaskOutcome outcome;
    };
    void Answer(const RemoteTaskPtr& task, TaskOutcome outcome);
    void FetchFinished();
    void FetchFailed(FetchFailureReason reason, TaskOutcome outcome);
    const RemoteValue* Find(std::string_view key) const;

    Engine& engine_;
    std::optional<DependencyStatus> dependencyStatus_;
    std::optional<double> minimumFetchInterval_;
    RemoteValues defaults_, fetched_, active_;
    bool fetchedNew_ = false;  // fetched_ holds values not yet activated
    FetchInfo info_;
    std::optional<DateTime> lastRequest_;
    std::vector<Due> due_;
    // The fetch in flight.
    RemoteTaskPtr fetchTask_;
    HttpRequestPtr request_;
    std::string address_;
};

// The parse of a fetched document against the defaults' types.
struct RemoteDocument {
    bool ok = false;
    std::string error;                 // why the document as a whole was refused
    RemoteValues values;               // in the document's order
    std::vector<std::string> refused;  // "\"count\": a text where a whole number is expected"
};
RemoteDocument ParseRemoteDocument(std::string_view text, const RemoteValues& defaults);

}  // namespace wk
