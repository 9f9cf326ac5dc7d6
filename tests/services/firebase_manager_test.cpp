// The remote configuration manager on its own scene, against a real HTTP server on loopback:
// start-up, the one fetch a second after it, what a good, failed or throttled fetch does to
// its fields and log, a failed dependency check, and the level events.
#include "services/firebase_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/sdk/events_log.h"
#include "platform/sdk/remote_config.h"
#include "support/remote_config_server.h"
#include "support/remote_config_settings.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Loads a small scene with the manager and an ads manager, and lets a test advance it either by
// engine time with RunFor or by frames with real pauses until a log line appears. The engine, the
// log and the event file last for the whole test, even when Start is called again.
class FirebaseManagerTest : public ::testing::Test {
  protected:
    FirebaseManager& Start(const json& settings, bool verbose = true) {
        // The settings go in before the scene is loaded, because the manager checks its
        // dependencies and plans its fetch from them as it starts.
        testsupport::UseServiceSettings(engine, dir.Path(), settings);
        log.Clear();  // the settings' own lines
        json manager = {{"type", "FirebaseManager"}, {"isVerbose", verbose}};
        // The ads manager asks for the remote values, as the main scene's does.
        json ads = {{"type", "AdsManager"}, {"getRemoteConfig", true}};
        engine.LoadSceneFromJson("Remote",
                                 {{"objects",
                                   {{{"name", "Remote"}, {"components", {manager}}},
                                    {{"name", "Ads"}, {"components", {ads}}}}}},
                                 "Remote.json", wk::LoadMode::Single);
        // Each Start loads a new scene in Single mode, so tests take the reference it returns and
        // do not keep one from an earlier call.
        return *FirebaseManager::instance;
    }
    // Frames, with real time for the HTTP worker, until `line` is logged; bounded against hangs.
    bool RunUntilLogged(const std::string& line, std::chrono::seconds limit = 20s) {
        // A line logged earlier ends the wait at once, so the log has to be cleared before waiting
        // for the same text again. On a timeout the result is false, which callers turn into a
        // failure with ASSERT_TRUE.
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!log.Contains(line)) {
            if (std::chrono::steady_clock::now() > end) return false;
            engine.Frame();
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    // Reads the event file afresh at each call and returns the names in file order. The file is
    // not emptied between calls, so a test that wants only new events must compare sizes.
    std::vector<std::string> Events() const {
        std::vector<std::string> names;
        for (const wk::LoggedEvent& e : wk::ReadEvents(dir / "events.jsonl"))
            names.push_back(e.name);
        return names;
    }
    // Start sets none of these fields in the scene, so the values are the manager's own starting
    // ones. Finding them unchanged shows that no remote value was applied.
    static void ExpectSceneValues(const FirebaseManager& f) {
        EXPECT_TRUE(f.ads);
        EXPECT_FALSE(f.ab1 || f.ab2 || f.ab3 || f.ab4);
        EXPECT_EQ(f.typeDelay, "delay");
        EXPECT_EQ(f.delay, 60);
        EXPECT_EQ(f.count, 5);
        EXPECT_EQ(f.firstTimeAdsInLevel, 3);
        EXPECT_TRUE(f.useBanners);
    }

    // The engine is declared last and so is destroyed first, while the server and the directory it
    // was set up with still exist.
    wk::Log::Quiet quiet;
    wk::Log::Capture log;
    testsupport::TempDir dir;
    testsupport::RemoteConfigServer server;
    wk::Engine engine;
};

TEST_F(FirebaseManagerTest, AGoodFetchASecondAfterStartReplacesTheFieldsAndLogsEachStep) {
    // Each value except ab4 differs from the starting one, so a field that was not replaced is
    // noticed.
    server.Serve(R"({"ads": false, "ab1": true, "ab2": true, "ab3": true, "ab4": false,
                     "typeDelay": "count", "delay": 30, "count": 3, "firstTimeAdsInLevel": 2,
                     "useBanners": false})");
    FirebaseManager& f = Start({{"address", server.Url("/config")}});
    engine.RunFor(0.9);
    EXPECT_EQ(server.Requests(), 0);  // the fetch waits a second after the check
    ASSERT_TRUE(RunUntilLogged("Change Data - Ready"));
    EXPECT_FALSE(f.ads);
    EXPECT_TRUE(f.ab1 && f.ab2 && f.ab3);
    EXPECT_FALSE(f.ab4);
    EXPECT_EQ(f.typeDelay, "count");
    EXPECT_EQ(f.delay, 30);
    EXPECT_EQ(f.count, 3);
    EXPECT_EQ(f.firstTimeAdsInLevel, 2);
    EXPECT_FALSE(f.useBanners);
    // The text contains the time of the fetch, so it can be put together only once the fetch is
    // over.
    const std::string loaded = "Remote data loaded and ready (last fetch time " +
                               wk::RemoteConfig::Of(engine).Info().fetchTime.ToText() + ").";
    ASSERT_TRUE(RunUntilLogged(loaded));
    const std::vector<std::string> expected = {
        "Firebase - Analytics",
        "Firebase - Remote",
        "RemoteConfig configured and ready!",
        "Fetching data...",
        "Fetch completed successfully!",
        "Grabbing data...",
        "Current Data:",
        "ads: False",
        "ab1: True",
        "ab2: True",
        "ab3: True",
        "ab4: False",
        "typeDelay: count",
        "delay: 30",
        "count: 3",
        "firstTimeAdsInLevel: 2",
        "useBanners: False",
        "Change Data - Succsefull",
        "Change Data - Ready",
        loaded,
    };
    // The whole log is compared, so a missing, additional or reordered line fails the test. The
    // spelling in the expected lines has to match the logged text letter for letter.
    EXPECT_EQ(log.Lines(), expected);
    EXPECT_EQ(Events(), std::vector<std::string>{"login"});
    // Three more seconds are well beyond the one second wait, so a repeated fetch would show up in
    // the request count.
    engine.RunFor(3);
    EXPECT_EQ(server.Requests(), 1);  // one fetch a run
}

TEST_F(FirebaseManagerTest, AFetchThatFailsLeavesTheSceneValues) {
    struct Case {
        std::string address;
        std::vector<std::string> lines;  // after "Fetching data..."
    };
    const Case cases[] = {
        {server.Url("/garbage"),
         {"Fetch encountered an error.", "Fetch failed for unknown reason"}},
        // No address: the service says so; the manager has no reason to give.
        {"", {"Fetch encountered an error."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        log.Clear();
        FirebaseManager& f = Start({{"address", c.address}});
        ASSERT_TRUE(RunUntilLogged("Fetch encountered an error."));
        // The reason is logged after the line waited for, if there is one, so the engine runs on a
        // little before the log is read.
        engine.RunFor(0.5);
        std::vector<std::string> after;
        for (const std::string& line : log.Lines())
            if (!after.empty() || line == "Fetching data...") after.push_back(line);
        std::vector<std::string> logged;
        // Starts at 1 to leave out "Fetching data..." itself. The service's own lines, which begin
        // with "remote config:", are dropped so that only the manager's lines are compared.
        for (std::size_t i = 1; i < after.size(); ++i)
            if (after[i].rfind("remote config:", 0) != 0) logged.push_back(after[i]);
        EXPECT_EQ(logged, c.lines);
        ExpectSceneValues(f);
    }
}

TEST_F(FirebaseManagerTest, AThrottledFetchNamesTheEndTimeAndHandsNothingOn) {
    server.Serve(R"({"count": 3, "ads": false})");
    testsupport::UseServiceSettings(
        engine, dir.Path(),
        {{"address", server.Url("/config")}, {"minimumFetchIntervalSeconds", 60.0}});
    // An earlier fetch of this run, at 12:00:00 on the virtual wall clock.
    auto earlier = wk::RemoteConfig::Of(engine).Fetch(0);
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (!earlier->Done() && std::chrono::steady_clock::now() < end) {
        engine.Frame();
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(earlier->Done());
    // Start applies the same settings again and loads a scene, but the service still remembers the
    // earlier fetch. The manager's own fetch comes about a second later, within the 60 second
    // interval, so it is put off until 12:00:00 plus 60 seconds.
    FirebaseManager& f =
        Start({{"address", server.Url("/config")}, {"minimumFetchIntervalSeconds", 60.0}});
    ASSERT_TRUE(RunUntilLogged("Fetch throttled until 2026-01-01 12:01:00"));
    engine.RunFor(0.5);
    EXPECT_FALSE(log.Contains("Grabbing data..."));
    ExpectSceneValues(f);
    // The one request is the earlier fetch; the throttled one did not reach the server. The
    // service did receive count 3, yet the manager's fields keep their starting values.
    EXPECT_EQ(server.Requests(), 1);
}

TEST_F(FirebaseManagerTest, AFailedDependencyCheckSetsNoDefaultsFetchesNothingAndLogsNoLogin) {
    server.Serve(R"({"count": 3})");
    FirebaseManager& f = Start(
        {{"address", server.Url("/config")}, {"dependencyStatus", "UnavailableUpdateRequired"}});
    // Long enough for the fetch that normally follows after one second to have happened.
    engine.RunFor(3);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Could not resolve all Firebase dependencies: "
                                                    "UnavailableUpdateRequired"});
    EXPECT_EQ(server.Requests(), 0);
    // The manager's own count starts at 5, so a 0 from the service shows that this value was not
    // handed to it as a default.
    EXPECT_EQ(wk::RemoteConfig::Of(engine).GetInt("count"), 0);  // the service has no defaults
    EXPECT_TRUE(Events().empty());
    // Level events do not wait for the check.
    f.StartLevel("1_3");
    EXPECT_EQ(Events(), std::vector<std::string>{"Level_1_3_Start"});
    ExpectSceneValues(f);
}

TEST_F(FirebaseManagerTest, LevelAndTutorialEventsWithTheirVerboseLines) {
    struct Case {
        void (*call)(FirebaseManager&);
        const char* event;
        const char* line;
    };
    const Case cases[] = {
        {[](FirebaseManager& f) { f.StartLevel("1_10"); }, "Level_1_10_Start",
         "<color=orange>Start level 1_10</color>"},
        {[](FirebaseManager& f) { f.FinishLevel("2_17"); }, "Level_2_17_Finish",
         "<color=orange>Fifnished level 2_17</color>"},
        {[](FirebaseManager& f) { f.SkipLevel("2_7"); }, "Level_2_7_Skip",
         "<color=orange>Skip level 2_7</color>"},
        {[](FirebaseManager& f) { f.LoseLevel("4_30"); }, "Level_4_30_Fail",
         "<color=orange>Lose level 4_30</color>"},
        {[](FirebaseManager& f) { f.TutorialStart(); }, "tutorial_begin",
         "<color=orange>Tutorial Start</color>"},
        {[](FirebaseManager& f) { f.TutorialFinish(); }, "tutorial_complete",
         "<color=orange>Tutorial Finish</color>"},
    };
    // With a failed check there is no login event and no fetch, so neither can mix with the events
    // and lines counted below.
    FirebaseManager& f = Start({{"dependencyStatus", "UnavailableOther"}});
    engine.Frame();
    for (bool verbose : {true, false}) {
        f.isVerbose = verbose;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.event) + (verbose ? " verbose" : " quiet"));
            log.Clear();
            // The event file keeps growing over all the cases, so each one is measured against the
            // size just before its call. Turning isVerbose off silences the log line but the event
            // is still recorded.
            const std::size_t before = Events().size();
            c.call(f);
            EXPECT_EQ(log.Lines(),
                      verbose ? std::vector<std::string>{c.line} : std::vector<std::string>{});
            // An ASSERT, because back() on an empty list would be undefined.
            ASSERT_EQ(Events().size(), before + 1);
            EXPECT_EQ(Events().back(), c.event);
        }
    }
}

TEST_F(FirebaseManagerTest, AWholeNumberOutsideTheFieldsRangeKeepsTheSceneValue) {
    // 9999999999 is above 2147483647, the largest 32-bit int, so that value is refused.
    // -2147483648 is the smallest one and still fits, so it is taken over. One refused field does
    // not hold back the others.
    server.Serve(R"({"delay": 9999999999, "count": -2147483648})");
    // Started with isVerbose off, which shows that the out-of-range message does not depend on it.
    FirebaseManager& f = Start({{"address", server.Url("/config")}}, false);
    ASSERT_TRUE(
        RunUntilLogged("FirebaseManager: \"delay\" = 9999999999 is out of range; it stays 60"));
    engine.Frame();
    EXPECT_EQ(f.delay, 60);
    EXPECT_EQ(f.count, -2147483648);
}

TEST(FirebaseManagerPacing, OnlyTheExactLowerCaseNamesChooseAMode) {
    using P = FirebaseManager::PacingChoice;
    struct Case {
        const char* text;
        P choice;
    };
    // The comparison ignores neither case nor spaces: "Delay" and "delay " are both refused.
    // Unchanged is the answer for text that is not recognised, the empty one included.
    for (Case c :
         {Case{"delay", P::Delay}, Case{"count", P::Count}, Case{"Delay", P::Unchanged},
          Case{"COUNT", P::Unchanged}, Case{"delay ", P::Unchanged}, Case{"", P::Unchanged}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FirebaseManager::PacingFromText(c.text), c.choice);
    }
}

}  // namespace
