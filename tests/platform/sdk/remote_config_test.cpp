// The remote configuration stand-in against a real HTTP server on loopback: defaults, fetch,
// activation and typed reads; documents that stall, loop, overflow, are garbage or wrongly
// typed; throttling; answers that come on a later frame; analytics events.
#include "platform/sdk/remote_config.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/net/loggable_address.h"
#include "platform/sdk/analytics.h"
#include "platform/sdk/services.h"
#include "support/remote_config_server.h"
#include "support/remote_config_settings.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using wk::FetchFailureReason;
using wk::LastFetchStatus;
using wk::RemoteConfig;
using wk::TaskOutcome;

// The integers are spelled as std::int64_t so that each entry holds the whole-number type. The
// tests serve other values for "ads" and "count" (false and 3 against true and 5), so a read shows
// whether the default or the document answered.
const wk::RemoteValues kDefaults = {{"ads", true},
                                    {"typeDelay", std::string("delay")},
                                    {"count", std::int64_t{5}},
                                    {"delay", std::int64_t{60}}};

class RemoteConfigTest : public ::testing::Test {
  protected:
    // Installs the settings in the test's temp folder, then sets the defaults. The log is cleared
    // in between, so a test that counts lines sees only what the remote config itself wrote. The
    // failure test calls this once for each case on the same engine.
    RemoteConfig& Remote(const nlohmann::json& settings) {
        testsupport::UseServiceSettings(engine, dir.Path(), settings);
        log.Clear();  // the settings' own lines
        RemoteConfig& remote = RemoteConfig::Of(engine);
        remote.SetDefaults(kDefaults);
        return remote;
    }
    // Frames (with real time for the HTTP worker) until the task is answered; bounded so a
    // hang fails instead of blocking the suite.
    bool Await(const wk::RemoteTaskPtr& task, std::chrono::seconds limit = 20s) {
        // A steady clock, so a change of the system time can neither shorten nor stretch the
        // limit. A task that is already done returns true without running a frame.
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!task->Done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            engine.Frame();
            // Frames alone would spin through without giving the worker thread real time to finish
            // its transfer.
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    // Looks for a substring in the lines captured since the last Clear, so callers can leave out
    // the parts of a line that vary.
    bool Logged(const std::string& part) const {
        for (const std::string& line : log.Lines())
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    wk::Log::Quiet quiet;
    wk::Log::Capture log;
    testsupport::TempDir dir;
    testsupport::RemoteConfigServer server;
    // Declared last and so destroyed first: the server, the folder and the log capture outlive the
    // engine that uses them.
    wk::Engine engine;
};

TEST_F(RemoteConfigTest, AGoodDocumentIsReadAfterActivationAndAbsentKeysKeepTheirDefaults) {
    server.Serve(R"({"ads": false, "typeDelay": "count", "count": 3, "extra": "x"})");
    RemoteConfig& remote = Remote({{"address", server.Url("/config")}});
    // A cache lifetime of 0 accepts no earlier result, so this must send a request.
    auto fetch = remote.Fetch(0);
    EXPECT_EQ(remote.Info().lastFetchStatus, LastFetchStatus::Pending);
    ASSERT_TRUE(Await(fetch));
    EXPECT_EQ(fetch->Outcome(), TaskOutcome::Completed);
    EXPECT_EQ(remote.Info().lastFetchStatus, LastFetchStatus::Success);
    // Await runs no further frame once the task is done, so the fetch time can be compared exactly
    // with the engine's own clock.
    EXPECT_EQ(remote.Info().fetchTime, engine.WallNow());
    // Fetched is not yet current.
    EXPECT_TRUE(remote.GetBool("ads"));
    EXPECT_EQ(remote.GetInt("count"), 5);

    auto activation = remote.Activate();
    EXPECT_FALSE(activation->Done());  // answered on a later frame
    // The new values can be read as soon as Activate returns, although its task is answered only
    // by the frame further down.
    EXPECT_FALSE(remote.GetBool("ads"));
    EXPECT_EQ(remote.GetString("typeDelay"), "count");
    EXPECT_EQ(remote.GetInt("count"), 3);
    EXPECT_EQ(remote.GetInt("delay"), 60);  // not in the document
    EXPECT_EQ(remote.GetString("extra"), "x");
    EXPECT_EQ(remote.GetString("count"), "3");  // another type reads as its text
    // Neither the document nor the defaults have this key, so the read gives the type's zero
    // value.
    EXPECT_EQ(remote.GetInt("nothing"), 0);
    engine.Frame();
    EXPECT_EQ(activation->Outcome(), TaskOutcome::Completed);

    // Fresh enough for a cache lifetime of an hour: no new request; a lifetime of 0 asks again.
    auto cached = remote.Fetch(3600);
    ASSERT_TRUE(Await(cached));
    EXPECT_EQ(cached->Outcome(), TaskOutcome::Completed);
    // Still the one request from the first fetch: the second was answered from the cache and
    // completed all the same.
    EXPECT_EQ(server.Requests(), 1);
    ASSERT_TRUE(Await(remote.Fetch(0)));
    EXPECT_EQ(server.Requests(), 2);
}

TEST_F(RemoteConfigTest, AFailedFetchEndsWithinTheLimitsIsLoggedAndTheDefaultsStay) {
    struct Case {
        const char* path;
        const char* logged;  // part of the log line after the address
    };
    const Case cases[] = {
        {"/stall", "timed out"},  // the total timeout below
        {"/loop", "redirects"},   {"/huge", "response too large"},
        {"/garbage", "not JSON"}, {"/list", "not an object of settings but a list"},
        {"/error", "HTTP 500"},
    };
    wk::HttpLimits limits;
    // Short, so that the stalled case ends quickly, and far below the 20 seconds Await allows, so
    // it is the client that gives up and not the test.
    limits.totalTimeout = 700ms;
    // Set before the first fetch, because setting limits makes a new client and ends the transfers
    // in flight.
    wk::Services::Of(engine).SetHttpLimits(limits);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        log.Clear();
        // A query may hold a token: the log leaves it out.
        RemoteConfig& remote = Remote({{"address", server.Url(c.path) + "?token=s3cret"}});
        auto fetch = remote.Fetch(0);
        ASSERT_TRUE(Await(fetch));
        EXPECT_EQ(fetch->Outcome(), TaskOutcome::Failed);
        EXPECT_EQ(remote.Info().lastFetchStatus, LastFetchStatus::Failure);
        EXPECT_EQ(remote.Info().failureReason, FetchFailureReason::Error);
        // For "/stall" the line must hold the server's address, then "/stall?…: " and the reason.
        // The mark shows that a query was there without showing its text.
        EXPECT_TRUE(Logged("remote config: " + server.Url(c.path) + "?…: ")) << log.Lines().back();
        EXPECT_TRUE(Logged(c.logged)) << log.Lines().back();
        EXPECT_FALSE(Logged("s3cret"));
        // Activating after a failed fetch must change nothing, so the reads below still give the
        // defaults.
        Await(remote.Activate());
        EXPECT_TRUE(remote.GetBool("ads"));
        EXPECT_EQ(remote.GetInt("count"), 5);
    }
}

TEST_F(RemoteConfigTest, AnUnreachableAddressFailsAndIsLogged) {
    // Nothing normally listens on port 1 of loopback, so the connection is refused without a wait
    // for a timeout. With no query in the address, the log shows it whole.
    RemoteConfig& remote = Remote({{"address", "http://127.0.0.1:1/config"}});
    auto fetch = remote.Fetch(0);
    ASSERT_TRUE(Await(fetch));
    EXPECT_EQ(fetch->Outcome(), TaskOutcome::Failed);
    EXPECT_EQ(remote.Info().failureReason, FetchFailureReason::Error);
    EXPECT_TRUE(Logged("remote config: http://127.0.0.1:1/config: "));
}

TEST_F(RemoteConfigTest, AFetchWhoseClientGoesAwayIsCancelled) {
    RemoteConfig& remote = Remote({{"address", server.Url("/stall")}});
    // The stalled answer keeps the transfer open, so it is still running when the client is
    // replaced.
    auto fetch = remote.Fetch(0);
    engine.Frame();
    wk::Services::Of(engine).SetHttpLimits({});  // a new client: transfers in flight end
    ASSERT_TRUE(Await(fetch));
    EXPECT_EQ(fetch->Outcome(), TaskOutcome::Cancelled);
    // Only the task tells a cancelled fetch from a failed one; the status in Info is Failure for
    // both.
    EXPECT_EQ(remote.Info().lastFetchStatus, LastFetchStatus::Failure);
    EXPECT_TRUE(Logged("fetch cancelled"));
}

TEST_F(RemoteConfigTest, AWronglyTypedKeyKeepsItsDefaultAndTheOthersApply) {
    // "count" and "delay" have whole-number defaults and get a text and a fraction, while
    // "typeDelay" gets an object. "big" is 2^64 - 1, above the largest std::int64_t,
    // 9223372036854775807. Only "ads" fits its default's type.
    server.Serve(R"({"count": "five", "delay": 1.5, "ads": false, "typeDelay": {"x": 1},
                     "big": 18446744073709551615})");
    RemoteConfig& remote = Remote({{"address", server.Url("/config")}});
    auto fetch = remote.Fetch(0);
    ASSERT_TRUE(Await(fetch));
    // Wrong types inside a readable document cost only their own keys; the fetch as a whole still
    // completes.
    EXPECT_EQ(fetch->Outcome(), TaskOutcome::Completed);
    Await(remote.Activate());
    EXPECT_FALSE(remote.GetBool("ads"));
    EXPECT_EQ(remote.GetInt("count"), 5);
    EXPECT_EQ(remote.GetInt("delay"), 60);
    EXPECT_EQ(remote.GetString("typeDelay"), "delay");
    // "big" has no default to fall back on, so the dropped key reads as if it had never been sent.
    EXPECT_EQ(remote.GetString("big"), "");
    EXPECT_TRUE(Logged("\"count\": a text where a whole number is expected; it keeps its default"));
    EXPECT_TRUE(Logged("\"delay\": a fraction is not true or false"));
    EXPECT_TRUE(Logged("\"typeDelay\": an object is not"));
    EXPECT_TRUE(Logged("\"big\": a whole number is not"));
}

TEST_F(RemoteConfigTest, AFetchSoonerThanTheMinimumIntervalIsThrottledWithoutARequest) {
    server.Serve(R"({"count": 3})");
    RemoteConfig& remote =
        Remote({{"address", server.Url("/config")}, {"minimumFetchIntervalSeconds", 60.0}});
    // Taken before the first fetch, as the start from which the 60 seconds are counted below.
    const wk::DateTime first = engine.WallNow();
    ASSERT_TRUE(Await(remote.Fetch(0)));
    // Thirty of the sixty seconds have passed, so the next fetch must be refused even though it
    // asks for a cache lifetime of 0.
    engine.virtualClock()->Advance(30);
    auto again = remote.Fetch(0);
    ASSERT_TRUE(Await(again));
    EXPECT_EQ(again->Outcome(), TaskOutcome::Failed);
    EXPECT_EQ(remote.Info().lastFetchStatus, LastFetchStatus::Failure);
    EXPECT_EQ(remote.Info().failureReason, FetchFailureReason::Throttled);
    // The end stays at 60 seconds after the first fetch. Had the refused one at 30 restarted the
    // interval, it would be 90.
    EXPECT_EQ(remote.Info().throttledEndTime, first.AddSeconds(60));
    EXPECT_EQ(server.Requests(), 1);

    // 30 + 31 = 61 seconds since the first fetch, just past the interval of 60.
    engine.virtualClock()->Advance(31);
    auto later = remote.Fetch(0);
    ASSERT_TRUE(Await(later));
    EXPECT_EQ(later->Outcome(), TaskOutcome::Completed);
    EXPECT_EQ(server.Requests(), 2);
}

TEST_F(RemoteConfigTest, NoAddressFetchesNothingAndSaysSoOnce) {
    RemoteConfig& remote = Remote({{"address", ""}});
    auto fetch = remote.Fetch(0);
    ASSERT_TRUE(Await(fetch));
    EXPECT_EQ(fetch->Outcome(), TaskOutcome::Failed);
    EXPECT_EQ(remote.Info().failureReason, FetchFailureReason::Invalid);
    // An exact count, which works because Remote cleared the log after the settings were put in
    // place.
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(Logged("no address set (remoteConfig.address)"));
    EXPECT_EQ(server.Requests(), 0);
}

TEST_F(RemoteConfigTest, TheDependencyCheckAnswersOnALaterFrameWithTheStatusSet) {
    struct Case {
        nlohmann::json settings;
        wk::DependencyStatus expected;
    };
    // The last status name is unknown: it falls back to Available and leaves the log line checked
    // after the loop.
    const Case cases[] = {
        {nlohmann::json::object(), wk::DependencyStatus::Available},
        {{{"dependencyStatus", "UnavailableMissing"}}, wk::DependencyStatus::UnavailableMissing},
        {{{"dependencyStatus", "Missing"}}, wk::DependencyStatus::Available},  // logged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings.dump());
        // A fresh engine for each case, so no service made from the previous settings is reused.
        wk::Engine e;
        testsupport::UseServiceSettings(e, dir.Path(), c.settings);
        auto check = RemoteConfig::Of(e).CheckDependencies();
        EXPECT_FALSE(check->Done());
        e.Frame();
        ASSERT_TRUE(check->Done());
        EXPECT_EQ(check->Status(), c.expected);
    }
    EXPECT_TRUE(Logged("remoteConfig.dependencyStatus \"Missing\" is not a status"));
}

TEST_F(RemoteConfigTest, AnalyticsEventsAreWrittenOnlyWhileCollectionIsOn) {
    testsupport::UseServiceSettings(engine, dir.Path());
    wk::Analytics& analytics = wk::Analytics::Of(engine);
    EXPECT_TRUE(analytics.LogEvent(wk::Analytics::kEventLogin));
    analytics.SetCollectionEnabled(false);
    EXPECT_FALSE(analytics.LogEvent("Level_1_1_Start"));
    analytics.SetCollectionEnabled(true);
    EXPECT_TRUE(analytics.LogEvent("Level_1_1_Finish"));
    // Reads the event file back from the temp folder. Three events were logged, but the one sent
    // while collection was off must be missing, so the finish event comes straight after the
    // login.
    const auto events = wk::ReadEvents(dir / "events.jsonl");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].service, "analytics");
    EXPECT_EQ(events[0].name, "login");
    EXPECT_EQ(events[1].name, "Level_1_1_Finish");
    EXPECT_TRUE(events[1].params.empty());
}

TEST(RemoteConfigAddress, TheLoggedAddressHoldsNoCredentialsOrQuery) {
    struct Case {
        const char* address;
        const char* logged;
    };
    // User name and password go, and everything from the "?" on, fragment included, becomes "?…".
    // In the last case the "@" comes after the host's slash, so it belongs to the path and stays.
    for (Case c :
         {Case{"https://cfg.example.com/a.json", "https://cfg.example.com/a.json"},
          Case{"https://me:pw@cfg.example.com/a.json", "https://cfg.example.com/a.json"},
          Case{"http://h/x?key=1#f", "http://h/x?…"}, Case{"http://h/p@q", "http://h/p@q"}}) {
        EXPECT_EQ(wk::LoggableAddress(c.address), c.logged);
    }
}

}  // namespace
