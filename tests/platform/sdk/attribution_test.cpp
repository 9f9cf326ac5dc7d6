// The attribution stand-in: what a deep link URL tells the game, refusals of hostile URLs, the
// delivery on a later frame and what reaches the events log.
#include "platform/sdk/attribution.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/sdk/services.h"
#include "support/temp_dir.h"

namespace {

using wk::DeepLinkData;
using wk::DeepLinkDataFor;

// The expected data is complete, so an extra entry fails as much as an absent one. The link's own
// parameters win over the defaults, with their spelling kept (TRUE stays TRUE). A plus sign
// decodes to a space in names and values alike, the fragment after # is no part of the last value,
// and deferred_deeplink_url holds the link exactly as given.
TEST(DeepLinkData, UrlAndQueryParametersBecomeTheData) {
    const struct {
        const char* name;
        std::string url;
        bool first;
        DeepLinkData data;
    } cases[] = {
        {"no link", "", true, {{"clicked_tenjin_link", "false"}, {"is_first_session", "true"}}},
        {"a link, a renewed session",
         "wakeup://open",
         false,
         {{"clicked_tenjin_link", "true"},
          {"is_first_session", "false"},
          {"deferred_deeplink_url", "wakeup://open"}}},
        {"parameters decoded, over the defaults",
         "https://x.example/p?clicked_tenjin_link=TRUE&campaign=spring%20sale&a+b=c+d#frag",
         true,
         {{"clicked_tenjin_link", "TRUE"},
          {"is_first_session", "true"},
          {"campaign", "spring sale"},
          {"a b", "c d"},
          {"deferred_deeplink_url",
           "https://x.example/p?clicked_tenjin_link=TRUE&campaign=spring%20sale&a+b=c+d#frag"}}},
        {"a bad escape stays, empty pieces are skipped",
         "w://o?&x=100%&&y=%zz&=nameless",
         true,
         {{"clicked_tenjin_link", "true"},
          {"is_first_session", "true"},
          {"x", "100%"},
          {"y", "%zz"},
          {"deferred_deeplink_url", "w://o?&x=100%&&y=%zz&=nameless"}}},
        {"decoded controls and broken UTF-8 are dropped",
         "w://o?bad=a%0Ab&worse=%FF%FE&ok=1",
         true,
         {{"clicked_tenjin_link", "true"},
          {"is_first_session", "true"},
          {"ok", "1"},
          {"deferred_deeplink_url", "w://o?bad=a%0Ab&worse=%FF%FE&ok=1"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        EXPECT_EQ(DeepLinkDataFor(c.url, c.first, why), c.data);
        // An empty reason means the link was not refused, which holds for having no link at all as
        // well.
        EXPECT_EQ(why, "");
    }
}

// A refused link gives the same data as no link, so the reason is the one thing that tells them
// apart.
TEST(DeepLinkData, HostileUrlsCountAsNoLinkAndSayWhy) {
    const DeepLinkData none = {{"clicked_tenjin_link", "false"}, {"is_first_session", "true"}};
    // The first URL is 3006 characters long. The one with a zero byte needs its length of 9
    // spelled out, 8 characters and the zero, or the string would end before it. In the last, \xC3
    // opens a two-byte UTF-8 sequence that \x28 cannot continue.
    const struct {
        std::string url, why;
    } cases[] = {
        {"w://o?" + std::string(3000, 'a'), "longer than 2048 characters"},
        {"w://o?x=1\ny=2", "it holds control characters"},
        {std::string("w://o?x=\0", 9), "it holds control characters"},
        {"no scheme here", "it has no scheme"},
        {":empty-scheme", "it has no scheme"},
        {"1w://digit-first", "it has no scheme"},
        {"w://o?x=\xC3\x28", "it is not UTF-8 text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        std::string why;
        EXPECT_EQ(DeepLinkDataFor(c.url, true, why), none);
        EXPECT_EQ(why, c.why);
    }
    // Too many, too long: the rest is ignored, the link still counts.
    std::string url = "w://o?long=" + std::string(600, 'v') + "&" + std::string(70, 'k') + "=1";
    for (int i = 0; i < 20; ++i) url += "&p" + std::to_string(i) + "=" + std::to_string(i);
    std::string why;
    const DeepLinkData data = DeepLinkDataFor(url, true, why);
    EXPECT_EQ(why, "");
    EXPECT_EQ(data.at("clicked_tenjin_link"), "true");
    EXPECT_FALSE(data.contains("long"));
    EXPECT_EQ(data.count(std::string(70, 'k')), 0u);
    // 16 parameters are read, two of which are dropped for their size.
    EXPECT_TRUE(data.contains("p13"));
    EXPECT_FALSE(data.contains("p14"));
}

// Runs the service on a config and an events log in a temporary folder, so tests can read back
// what was recorded. The folder is declared before the engine and so outlives it.
class AttributionServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before Load reads it.
        std::ofstream(dir / "services.json")
            << R"({"attribution": {"apiKey": "sekrit-key-123", "deepLink": "w://from-config?c=1"}})";
        wk::Services& services = wk::Services::Of(engine);
        services.SetConfig(wk::ServiceConfig::Load(dir / "services.json", "/nonexistent"));
        services.OpenEventsLog(dir / "events.jsonl");
    }
    // The raw text of the log, for searches that must cover every field, such as the one for the
    // API key.
    std::string EventsText() const {
        std::ifstream in(dir / "events.jsonl");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    wk::Log::Quiet quiet;
    testsupport::TempDir dir;
    wk::Engine engine;
};

TEST_F(AttributionServiceTest, TheDeepLinkArrivesOnALaterFrameAndEverythingIsRecorded) {
    wk::AttributionClient& client = wk::AttributionService::Of(engine).ClientFor("sekrit-key-123");
    // Asking again with the same key gives the same client, not a second one.
    EXPECT_EQ(&client, &wk::AttributionService::Of(engine).ClientFor("sekrit-key-123"));
    client.SetAppStoreType(wk::AppStore::GooglePlay);
    client.Connect();
    std::vector<DeepLinkData> got;
    // The callback writes to got by reference and runs during a later Frame, so got must live
    // until then.
    client.GetDeeplink([&](const DeepLinkData& d) { got.push_back(d); });
    EXPECT_TRUE(got.empty()) << "never from inside the request";
    engine.Frame();
    ASSERT_EQ(got.size(), 1u);
    // The config's link, since the command line gave none; the command line's wins.
    EXPECT_EQ(got[0].at("c"), "1");
    EXPECT_EQ(got[0].at("is_first_session"), "true");
    // Set after the first delivery, so the second request has to look the link up again. With the
    // second Connect the session no longer counts as the first.
    wk::Services::Of(engine).SetDeepLink("w://from-command-line");
    client.Connect();
    client.GetDeeplink([&](const DeepLinkData& d) { got.push_back(d); });
    engine.Frame();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].at("deferred_deeplink_url"), "w://from-command-line");
    EXPECT_EQ(got[1].at("is_first_session"), "false");
    client.SendEvent("tj_marker_A_level_9_test");

    std::vector<std::string> names;
    for (const wk::LoggedEvent& e : wk::ReadEvents(dir / "events.jsonl")) {
        EXPECT_EQ(e.service, "attribution");
        names.push_back(e.name);
    }
    // Calls are recorded in the order they were made. Setting the store type adds no entry of its
    // own; the store is looked for in the text below.
    EXPECT_EQ(names, (std::vector<std::string>{"connect", "deferred_deeplink_request", "connect",
                                               "deferred_deeplink_request", "event"}));
    const std::string text = EventsText();
    EXPECT_NE(text.find("\"store\":\"GooglePlay\""), std::string::npos);
    EXPECT_NE(text.find("tj_marker_A_level_9_test"), std::string::npos);
    // Half of the key is enough to search for, so a shortened form would be found too.
    EXPECT_EQ(text.find("sekrit"), std::string::npos) << "the API key never reaches the log";
}

TEST_F(AttributionServiceTest, DebugLinesOnlyWhenAskedAndNeverTheKey) {
    wk::AttributionClient& client = wk::AttributionService::Of(engine).ClientFor("sekrit-key-123");
    wk::Log::Capture log;
    client.Connect();
    EXPECT_TRUE(log.Lines().empty());
    client.SetDebug(true);
    client.Connect();
    client.SendEvent("x");
    // One line each for the second Connect and the event. The first Connect came before SetDebug,
    // and SetDebug itself writes nothing.
    ASSERT_EQ(log.Lines().size(), 2u);
    for (const std::string& line : log.Lines()) {
        // rfind with position 0 asks whether the line starts with the prefix.
        EXPECT_EQ(line.rfind("attribution: ", 0), 0u) << line;
        EXPECT_EQ(line.find("sekrit"), std::string::npos) << line;
    }
}

TEST_F(AttributionServiceTest, ARefusedLinkIsLoggedAndDeliveredOnceAsNoLink) {
    wk::Services::Of(engine).SetDeepLink("no scheme");
    wk::Log::Capture log;
    wk::AttributionClient& client = wk::AttributionService::Of(engine).ClientFor("k");
    int calls = 0;
    client.GetDeeplink([&](const DeepLinkData& d) {
        ++calls;
        EXPECT_EQ(d.at("clicked_tenjin_link"), "false");
    });
    // The refusal is logged during the request itself, before any frame has run; only the delivery
    // waits.
    EXPECT_TRUE(log.Contains("attribution: deep link refused: it has no scheme"));
    engine.Frame();
    // The second frame would show a repeated delivery.
    engine.Frame();
    EXPECT_EQ(calls, 1) << "delivered once";
}

}  // namespace
