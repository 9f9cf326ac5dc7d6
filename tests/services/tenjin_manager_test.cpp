// Attribution: the connection at start and after more than a minute away, the stale pause of a
// run that was killed, the deep-link lines and the marker events, read back from the events log.
#include "services/tenjin_manager.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/prefs/prefs.h"
#include "platform/sdk/services.h"
#include "support/temp_dir.h"

namespace {

// Fixture for one TenjinManager in a scene of its own, with its preference store and its events
// log both in a temporary directory. What the manager does is observed from outside: connections
// and events are counted in the log, and the pause time is read from its store key.
class TenjinTest : public ::testing::Test {
  protected:
    // Store, service settings and log have to be in place before Start, because the manager
    // connects as the scene starts and that first connection must already land in the log.
    void SetUp() override {
        engine.prefs().Open(dir / "prefs.db");
        wk::Services& services = wk::Services::Of(engine);
        services.SetConfig(wk::ServiceConfig::Load(wk::paths::Assets() / "config" / "services.json",
                                                   "/nonexistent"));
        services.OpenEventsLog(dir / "events.jsonl");
    }
    void TearDown() override { engine.prefs().Close(); }

    // Loads in Single mode, so a test may call it more than once and each call replaces the
    // previous scene and its manager. The log file is not reset, so counts add up over repeated
    // calls.
    void Start(bool verbose = false) {
        const nlohmann::json scene = {
            {"objects",
             {{{"name", "Tenjin"},
               {"components", {{{"type", "TenjinManager"}, {"isVerbose", verbose}}}}}}}};
        engine.LoadSceneFromJson("Main", scene, "Main.json", wk::LoadMode::Single);
        engine.Frame();  // started; the deep link arrives a frame later
        engine.Frame();
    }
    // Reads the whole log back from disk on each call. The service is compared as well as the
    // name, so an event of the same name from another service is not counted.
    int Count(const std::string& event) const {
        int n = 0;
        for (const wk::LoggedEvent& e : wk::ReadEvents(dir / "events.jsonl"))
            n += e.service == "attribution" && e.name == event;
        return n;
    }
    std::string TenjinTime() { return engine.prefs().GetString(TenjinManager::kTenjinTimeKey); }

    wk::Log::Quiet quiet;
    testsupport::TempDir dir;
    // Declared last and so destroyed first, while the directory holding its store and log still
    // exists.
    wk::Engine engine;
};

// The limit is strict: 60 seconds away leaves the single connection made at start, and 61 seconds
// adds a second one.
TEST_F(TenjinTest, ReturningAfterMoreThanAMinuteConnectsAgain) {
    const struct {
        double away;
        int connects;
    } cases[] = {{0, 1}, {60, 1}, {61, 2}, {3600, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.away);
        testsupport::TempDir run;  // a run of its own for each case
        // The fixture's own engine has no scene in this test; each case reads only what this
        // engine logged.
        wk::Engine e;
        e.prefs().Open(run / "prefs.db");
        wk::Services::Of(e).SetConfig(wk::ServiceConfig::Load(
            wk::paths::Assets() / "config" / "services.json", "/nonexistent"));
        wk::Services::Of(e).OpenEventsLog(run / "events.jsonl");
        e.LoadSceneFromJson(
            "Main",
            {{"objects", {{{"name", "Tenjin"}, {"components", {{{"type", "TenjinManager"}}}}}}}},
            "Main.json", wk::LoadMode::Single);
        // Lets the start connection and its deep link request finish before the pause.
        e.RunFor(1);
        e.SetAppPaused(true);
        const std::string left = e.prefs().GetString(TenjinManager::kTenjinTimeKey);
        EXPECT_EQ(left, e.WallNow().ToText());
        // Moves the clock without running a frame, as for an app that gets no frames while in the
        // background.
        e.virtualClock()->Advance(c.away);
        e.SetAppPaused(false);
        e.RunFor(0.1);
        int connects = 0, requests = 0;
        for (const wk::LoggedEvent& ev : wk::ReadEvents(run / "events.jsonl")) {
            connects += ev.name == "connect";
            requests += ev.name == "deferred_deeplink_request";
        }
        EXPECT_EQ(connects, c.connects);
        EXPECT_EQ(requests, c.connects) << "each connection asks for the deep link again";
        EXPECT_EQ(e.prefs().GetString(TenjinManager::kTenjinTimeKey), left) << "left in place";
        e.prefs().Close();
    }
}

// The old time is far more than a minute back, so comparing it at launch would bring a second
// connection. Start empties the key instead, which leaves exactly one.
TEST_F(TenjinTest, AStartAfterAKillInTheBackgroundClearsThePauseAndConnectsOnce) {
    // The last run went to the background a day ago and never came back.
    engine.prefs().SetString(TenjinManager::kTenjinTimeKey, "2025-12-31 12:00:00");
    Start();
    EXPECT_EQ(TenjinTime(), "");
    EXPECT_EQ(Count("connect"), 1);
    // A return with no pause recorded connects nobody.
    TenjinManager::instance->OnApplicationPause(false);
    EXPECT_EQ(Count("connect"), 1);
}

// Values are matched to "true" whatever their case, so TRUE and tRuE give True and "no" gives
// False. A flag missing from the link writes no line. The link is set before Start because the
// connection at start asks for it.
TEST_F(TenjinTest, TheDeepLinkFlagsAreAlwaysLoggedAsTrueOrFalse) {
    wk::Services::Of(engine).SetDeepLink(
        "wakeup://open?clicked_tenjin_link=TRUE&is_first_session=no");
    wk::Log::Capture log;
    Start();
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "===> DeferredDeeplinkCallback ---> clicked_tenjin_link: True",
                               "===> DeferredDeeplinkCallback ---> is_first_session: False"}));
    // Drops the two lines from the start, so the next comparison sees only the direct calls; the
    // one holding just "campaign" adds nothing.
    log.Clear();
    TenjinManager::instance->DeferredDeeplinkCallback({{"is_first_session", "tRuE"}});
    TenjinManager::instance->DeferredDeeplinkCallback({{"campaign", "x"}});
    EXPECT_EQ(log.Lines(), std::vector<std::string>{
                               "===> DeferredDeeplinkCallback ---> is_first_session: True"});
}

TEST_F(TenjinTest, VerboseWritesItsLinesAndSwitchesOnTheServiceDebugLog) {
    for (bool verbose : {false, true}) {
        SCOPED_TRACE(verbose);
        wk::Log::Capture log;
        Start(verbose);
        EXPECT_EQ(log.Contains("Tenjin Init"), verbose);
        EXPECT_EQ(log.Contains("Tenjin Connect"), verbose);
        EXPECT_EQ(TenjinManager::instance->inst->debug(), verbose);
        // The key must not reach the log in either mode. The check on id below shows that the
        // manager really holds this key, so the search looks for the right text.
        for (const std::string& line : log.Lines())
            EXPECT_EQ(line.find("local-attribution-key"), std::string::npos) << line;
        EXPECT_EQ(TenjinManager::instance->id, "local-attribution-key");
    }
}

TEST_F(TenjinTest, TheMarkersSendTheirEvents) {
    Start();
    TenjinManager::instance->Marker_A();
    TenjinManager::instance->Marker_B();
    std::vector<std::string> names;
    // Only entries named "event" are markers; connections and deep link requests carry other
    // names. The marker's own name is the value of the first parameter, and comparing the whole
    // list also fixes the order.
    for (const wk::LoggedEvent& e : wk::ReadEvents(dir / "events.jsonl"))
        if (e.name == "event") names.push_back(std::get<std::string>(e.params.at(0).second));
    EXPECT_EQ(names,
              (std::vector<std::string>{"tj_marker_A_level_9_test", "tj_marker_B_level_14_test"}));
}

}  // namespace
