// Cross-promotion: the rotation through feed lists and through the local list, the store links,
// the boot-up launch counter, and the icon and the boot-up panel against feeds and pictures served
// on loopback, good and bad. What a tap opens is read from the system opener's own record.
#include "services/cross_promo.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>

#include "flow/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/prefs/prefs.h"
#include "platform/sdk/services.h"
#include "services/cross_promo_bootup.h"
#include "services/cross_promo_feed.h"
#include "services/cross_promo_icon.h"
#include "services/recording_opener.h"
#include "support/loopback_http_server.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;
using wk::test::HttpReply;

// Entry 0 of a list is a filler that is not offered, so positions count from 1, and a stored 0 or
// a position past the end starts at 1. With {"x", "me", "A"} and 0 stored, the choice begins at 1,
// finds "me", steps to "A" at 2 and stores 3. The second call finds 3 past the end, begins at 1
// again and ends the same way.
TEST(CrossPromoFeed, ChoosingWalksTheListSkippingThisGameOnce) {
    struct Case {
        const char* name;
        json list;
        int stored;
        std::vector<std::string> shown;  // candidates of successive choices; "" = nothing
        int storedAfter;
        bool ignore;
    };
    // When there is nothing to show, the candidate is empty, ignore is set and the stored position
    // is left alone, so 5 stays 5. When this game is last, the stored 2 points at "me", the step
    // wraps round to "A" at 1, and the next position, 2, is stored.
    const Case cases[] = {
        {"this game at 1 is stepped over", {"x", "me", "A"}, 0, {"A", "A"}, 3, false},
        {"only this game: nothing for the run", {"x", "me"}, 5, {""}, 5, true},
        {"rotation from 2", {"x", "A", "B", "C"}, 2, {"B", "C", "A"}, 2, false},
        {"a stored position past the end starts at 1", {"x", "A", "B"}, 9, {"A", "B"}, 3, false},
        {"this game last: the step wraps to 1", {"x", "A", "me"}, 2, {"A"}, 2, false},
        {"no game at all", {"x"}, 0, {""}, 0, true},
        {"not a list", {{"a", 1}}, 0, {""}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wk::Log::Quiet quiet;
        wk::Engine engine;
        engine.prefs().SetInt("k", c.stored);
        crosspromo::Choice choice;
        for (const std::string& want : c.shown) {
            // The choice is overwritten on each pass, so the ignore flag checked after the loop is
            // that of the last call. The position travels from call to call through the preference
            // "k" alone.
            choice = crosspromo::Choose(c.list, engine.prefs(), "k", "me", {});
            EXPECT_EQ(choice.candidate, want);
        }
        EXPECT_EQ(engine.prefs().GetInt("k"), c.storedAfter);
        EXPECT_EQ(choice.ignore, c.ignore);
    }
}

TEST(CrossPromoFeed, StoreLinksCarryTheirReferrer) {
    using crosspromo::LinkSource;
    // The referrer is one parameter of the market link, so its own "=" and "&" are escaped as %3D
    // and %26. It carries utm_campaign twice, first the promoting game's name and then the
    // placement. Menu and icon links share the same source and placement, while the boot-up link
    // has "bootup" for both.
    EXPECT_EQ(crosspromo::StoreLink(LinkSource::Menu, "com.a.b", "wakeup"),
              "market://details?id=com.a.b&referrer=utm_source%3Dcross_promo%26utm_medium%"
              "3Dclick%26utm_campaign%3Dwakeup%26utm_campaign%3Dwin_menu");
    EXPECT_EQ(crosspromo::StoreLink(LinkSource::Icon, "com.a.b", "wk"),
              "market://details?id=com.a.b&referrer=utm_source%3Dcross_promo%26utm_medium%"
              "3Dclick%26utm_campaign%3Dwk%26utm_campaign%3Dwin_menu");
    EXPECT_EQ(crosspromo::StoreLink(LinkSource::BootUp, "com.a.b", "wk"),
              "market://details?id=com.a.b&referrer=utm_source%3Dbootup%26utm_medium%"
              "3Dclick%26utm_campaign%3Dwk%26utm_campaign%3Dbootup");
}

// The https page the desktop opener gets for a market link of package `id`.
std::string StorePage(const std::string& id, const std::string& source, const std::string& campaign,
                      const std::string& name) {
    // The parameters are not in the order of the address: campaign is the third argument but is
    // written last, after name. A call such as StorePage(id, "cross_promo", "win_menu", "wakeup")
    // therefore gives the campaigns wakeup and then win_menu.
    return "https://play.google.com/store/apps/details?id=" + id + "&referrer=utm_source%3D" +
           source + "%26utm_medium%3Dclick%26utm_campaign%3D" + name + "%26utm_campaign%3D" +
           campaign;
}

// The local list: three games, the middle one this game itself.
json LocalPromo(const std::string& mode, int skip = 1) {
    // The same text serves as name, Android id and image of a game, so a showing can be recognised
    // by the id left in the component's link.
    json games = json::array();
    for (const char* id : {"com.a.zero", "com.a.one", "com.a.two"})
        games.push_back({{"name", id}, {"id_android", id}, {"image", id}, {"isNameEnable", true}});
    // The brace depth matters here: a list made up wholly of name and value pairs becomes a JSON
    // object, and one more pair of braces round it makes an array holding that object. Components,
    // children and games all have to come out as arrays. The "./Button" references are resolved
    // from the Promo object, whose child is declared at the end.
    return {{"name", "Promo"},
            {"components",
             {{{"type", "CrossPromo"},
               {"typeOfAds", mode},
               {"adsDelay", 60},
               {"skipGameID", skip},
               {"currentGameName", "wakeup"},
               {"crossPromo", "./Button"},
               {"gameIcon", "./Button"},
               {"games", games}}}},
            {"children",
             {{{"name", "Button"},
               {"components", {{{"type", "RectTransform"}}, {{"type", "Image"}}}}}}}};
}

// Tests of the CrossPromo component with its built-in games and no feed server. The engine lives
// for a whole test, so preferences and the virtual clock carry over when a test loads the scene
// several times.
class LocalListTest : public ::testing::Test {
  protected:
    // Single mode replaces the scene of an earlier call, so a reference returned before must not
    // be used after the next Load. Stored preferences have to be set before calling, because
    // loading the scene already counts as the first showing.
    CrossPromo& Load(const json& promo) {
        engine.LoadSceneFromJson("Main", {{"objects", {promo}}}, "Main.json", wk::LoadMode::Single);
        return *engine.Find("Promo")->GetComponent<CrossPromo>();
    }
    // The index of the game each showing puts up, `seconds` of wall time apart.
    std::vector<int> Showings(CrossPromo& promo, int count, double seconds = 0) {
        std::vector<int> shown;
        for (int i = 0; i < count; ++i) {
            // The first showing happened when the scene was loaded, so the object is hidden and
            // shown again only from the second one on. The clock moves while the object is hidden,
            // so the time has passed by the moment it is shown.
            if (i > 0) {
                promo.gameObject().SetActive(false);
                engine.virtualClock()->Advance(seconds);
                promo.gameObject().SetActive(true);
            }
            // An id that is not in this list gives index 3, the distance to the end. No expected
            // sequence contains 3, so an empty or foreign link fails the comparison.
            const std::vector<std::string> ids = {"com.a.zero", "com.a.one", "com.a.two"};
            shown.push_back(
                static_cast<int>(std::find(ids.begin(), ids.end(), promo.link) - ids.begin()));
        }
        return shown;
    }

    // Members are built from top to bottom and destroyed in reverse. The log is therefore quiet
    // before the engine starts, and the engine is gone before the temporary directory.
    wk::Log::Quiet quiet;
    testsupport::TempDir dir;
    wk::Engine engine;
};

TEST_F(LocalListTest, TheRotationSkipsThisGameByCountOrAfterTheDelay) {
    struct Case {
        const char* name;
        const char* mode;
        int skip;
        int stored;
        double apart;
        std::vector<int> shown;
    };
    // Skipping game 1 by count alternates between 0 and 2. A stored 7 is past the three games and
    // falls back to 0, or to 1 when game 0 is the one to skip. In time mode, showings 10 seconds
    // apart stay within the 60 second delay. At 61 seconds apart the second showing still has game
    // 0, and from the third on each showing moves to the next game.
    const Case cases[] = {
        {"count from nothing stored", "count", 1, 0, 0, {0, 2, 0, 2}},
        {"a stored index past the list starts at 0", "count", 1, 7, 0, {0, 2, 0}},
        {"past the list with this game first: 0 is skipped too", "count", 0, 7, 0, {1, 2, 1}},
        {"time: within the delay the game stays", "time", 1, 0, 10, {0, 0, 0}},
        {"time: each showing after the delay moves on", "time", 1, 0, 61, {0, 0, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The engine is shared by the cases, so the position left by the previous one must be
        // overwritten, and that has to happen before Load puts up the first game.
        engine.prefs().SetInt(CrossPromo::kGameKey, c.stored);
        CrossPromo& promo = Load(LocalPromo(c.mode, c.skip));
        EXPECT_EQ(Showings(promo, static_cast<int>(c.shown.size()), c.apart), c.shown);
        // No game manager: the button is not held back by the tutorial levels.
        EXPECT_TRUE(engine.Find("Promo/Button")->activeSelf());
    }
}

// The button is held back on stage 1 up to and including level 7. Level 8 of stage 1 and level 1
// of stage 2 both show it, so the level number alone does not decide.
TEST_F(LocalListTest, WithAGameManagerTheButtonWaitsForTheEndOfTheTutorialLevels) {
    json scene = {{"objects",
                   {{{"name", "GameManager"}, {"components", {{{"type", "GameManager"}}}}},
                    LocalPromo("count")}}};
    engine.LoadSceneFromJson("Main", scene, "Main.json", wk::LoadMode::Single);
    CrossPromo& promo = *engine.Find("Promo")->GetComponent<CrossPromo>();
    // The instance is set by loading the scene, so it can be read only after LoadSceneFromJson.
    GameManager& gm = *GameManager::instance;
    for (const auto& [stage, level, shown] :
         {std::tuple{1, 7, false}, {1, 8, true}, {2, 1, true}, {1, 0, false}}) {
        SCOPED_TRACE(std::to_string(stage) + "_" + std::to_string(level));
        gm.currentStage = stage;
        gm.currentLevel = level;
        // This component is tested at a showing, so it is hidden and shown after the stage and
        // level are changed. The icon component further down follows the same rule on each frame
        // instead.
        promo.gameObject().SetActive(false);
        promo.gameObject().SetActive(true);
        EXPECT_EQ(engine.Find("Promo/Button")->activeSelf(), shown);
    }
}

TEST_F(LocalListTest, ATapOpensTheShownGamesStorePageWithTheMenuReferrer) {
    servicetest::RecordingOpener opener{dir.Path()};
    CrossPromo& promo = Load(LocalPromo("count"));
    promo.BT_Click();
    // Comparing with a list of one element checks the address and also that a single tap opened
    // exactly one page.
    EXPECT_EQ(opener.Opened(1), std::vector<std::string>{
                                    StorePage("com.a.zero", "cross_promo", "win_menu", "wakeup")});
}

// Returns the bytes of a PNG of the given size in one opaque colour. The picture is written to a
// file and read back, so callers get a complete encoded image they can serve, cut short or patch.
std::string Png(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 40, 160, 220, 255));
    // The process id in the name keeps test processes running side by side from overwriting each
    // other's picture. Calls within one process reuse the name, which works because the file is
    // removed before each return.
    const auto file = std::filesystem::temp_directory_path() /
                      ("wk_promo_" + std::to_string(::getpid()) + ".png");
    // EXPECT is used because the ASSERT macros return from the function without a value, which
    // does not compile in one that returns a string.
    EXPECT_EQ(IMG_SavePNG(s, file.c_str()), 0);
    SDL_FreeSurface(s);
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::filesystem::remove(file);
    return bytes.str();
}

// The id is taken as JSON rather than text so that a test can pass a value of the wrong type, such
// as the number 42. Both image fields get the same address, so an entry can serve the icon as well
// as the boot-up panel.
json Game(const json& id, const std::string& picture) {
    return {{"android",
             {{"id", id},
              {"image_icon", picture},
              {"image_landscape", picture},
              {"frame_color", "ff8800"}}}};
}

// A feed for "me" whose lists promote `bad` first and then the good game "sheep", with
// the pictures on `server`.
json Feed(const std::string& server, json bad = nullptr) {
    // The enable values differ in type on purpose of coverage: the number 1 for the icon and the
    // text "1" for the boot-up panel. The tests expect both to switch their promotion on, and the
    // icon holds its value as the text "1".
    json feed = {{"me",
                  {{"android",
                    {{"id", "com.nolvary.wakeupcall"},
                     {"cross_promo", {{"enable", 1}, {"games", {"x", "sheep"}}}},
                     {"bootup_promo", {{"enable", "1"}, {"games", {"x", "sheep"}}}}}}}},
                 {"sheep", Game("com.nolvary.countingsheep", server + "/sheep.png")},
                 {"_nolvary", {{"android", {{"games", {"x", "sheep"}}}}}}};
    // Null means no extra game. Otherwise the game is put at position 1, ahead of "sheep" at 2, so
    // a rotation that starts from 0 reaches it first. Only the icon's list changes; the boot-up
    // lists still hold "sheep" alone.
    if (!bad.is_null()) {
        feed["bad"] = std::move(bad);
        feed["me"]["android"]["cross_promo"]["games"] = {"x", "bad", "sheep"};
    }
    return feed;
}

// Runs a promotion component against an HTTP server in the same process. A test sets replies with
// Route, loads the scene with Run, and calls Pump so that frames and downloads can advance until
// the state it waits for is reached. Replies can be changed between showings, and preferences last
// across several Run calls.
class PromoOnLoopback : public ::testing::Test {
  protected:
    PromoOnLoopback() {
        // The handler looks the path up at each request, so a reply set later with Route takes
        // effect from the next request. The lock is needed because requests can arrive while the
        // test is changing the map. A path without a route gets 404.
        server_ = std::make_unique<wk::test::LoopbackHttpServer>([this](const std::string& p) {
            std::lock_guard lock(routesMutex_);
            auto it = routes_.find(p);
            return it == routes_.end() ? HttpReply(404) : it->second;
        });
        const std::string png = Png(8, 4);
        Route("/sheep.png", HttpReply(200, png));
    }
    void Route(const std::string& path, HttpReply reply) {
        std::lock_guard lock(routesMutex_);
        routes_[path] = std::move(reply);
    }
    std::string Server() const { return server_->Url(""); }
    // The scene with one promotion component, its feed address pointing at the server (none
    // for an empty path).
    template <class T>
    T& Run(const json& component, const std::string& feedPath = "/.json") {
        // The stream is a temporary and is closed at the end of this statement. That puts the
        // whole file on disk before ServiceConfig::Load reads it below.
        std::ofstream(dir.Path() / "services.json")
            << json{{"crossPromotion",
                     {{"feedAddress", feedPath.empty() ? "" : server_->Url(feedPath)}}}}
                   .dump();
        wk::Services& services = wk::Services::Of(engine);
        services.SetConfig(wk::ServiceConfig::Load(wk::paths::Assets() / "config" / "services.json",
                                                   dir.Path() / "services.json"));
        wk::HttpLimits limits;
        // A stalled reply is given up after 400 ms, well inside the 5 second bound of Pump. The
        // configuration and the limits are set before the scene is loaded because the components
        // begin to use them as soon as they start.
        limits.totalTimeout = std::chrono::milliseconds(400);
        services.SetHttpLimits(limits);
        engine.LoadSceneFromJson(
            "Main",
            {{"objects",
              {{{"name", "GameManager"}, {"components", {{{"type", "GameManager"}}}}},
               {{"name", "Promo"},
                {"components", {component}},
                {"children", {{{"name", "Shown"}, {"components", json::array()}}}}}}}},
            "Main.json", wk::LoadMode::Single);
        return *engine.Find("Promo")->GetComponent<T>();
    }
    // Frames until `done`, sleeping a little between them; the bound only guards a hang (the
    // slowest download gives up after 0.4 s).
    void Pump(const std::function<bool()>& done) {
        // The loop can end at the bound without the condition holding, and it reports nothing, so
        // callers must check the state themselves afterwards. The condition is tested before the
        // first frame, so no frame runs when it already holds.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < end) {
            engine.Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // Matches part of a line, so a test can give the fixed beginning of a message and leave out a
    // reason that varies.
    bool Logged(const std::string& part) const {
        for (const std::string& l : log.Lines())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    // Hidden and shown again, as a menu does between showings.
    static void Reshow(wk::Component& c) {
        c.gameObject().SetActive(false);
        c.gameObject().SetActive(true);
    }

    wk::Log::Quiet quiet;
    wk::Log::Capture log;
    testsupport::TempDir dir;
    servicetest::RecordingOpener opener{dir.Path()};
    std::mutex routesMutex_;
    std::map<std::string, HttpReply> routes_;
    // Declared after the map and the mutex, so the server is destroyed before the two things its
    // handler uses. The engine, declared last, goes before the server.
    std::unique_ptr<wk::test::LoopbackHttpServer> server_;
    wk::Engine engine;
};

// The game_id is the key under which Feed puts this game's own lists, and it is also the name in
// the store link's referrer. No typeOfAds is given, and in that state each showing moves on to the
// next game. The tests read the visible state from the "Shown" child.
const json kIcon = {
    {"type", "CrossPromo_Icon"}, {"game_id", "me"}, {"verbose", true}, {"crossPromo", "./Shown"}};

TEST_F(PromoOnLoopback, TheIconShowsTheFeedsGameFromItsSecondShowingAndOpensItsStorePage) {
    Route("/.json", HttpReply(200, Feed(Server()).dump()));
    CrossPromo_Icon& icon = Run<CrossPromo_Icon>(kIcon);
    // The first showing comes before the feed: it asks for the feed again and shows nothing.
    Pump([&] { return icon.isEnable == "1"; });
    EXPECT_FALSE(icon.nativeAdIsLoaded);
    EXPECT_TRUE(
        log.Contains("[CROSSPROMO] Will not load [isEnable == 0 && IsLevelCorrect() True]"));
    // The second showing has the feed, so it takes "sheep" from position 1 and stores 2 as the
    // next position. The expected width of 8 is that of the picture routed in the fixture's
    // constructor.
    Reshow(icon);
    Pump([&] { return icon.nativeAdIsLoaded; });
    ASSERT_TRUE(icon.nativeAdIsLoaded);
    ASSERT_TRUE(icon.nativeAdSprite);
    EXPECT_EQ(icon.nativeAdSprite->w, 8);
    EXPECT_EQ(icon.link, "com.nolvary.countingsheep");
    EXPECT_TRUE(log.Contains("[CROSSPROMO] Curent game to load is sheep"));
    EXPECT_EQ(engine.prefs().GetInt(CrossPromo_Icon::kGameCountKey), 2);

    icon.BT_Click();
    EXPECT_EQ(opener.Opened(1), std::vector<std::string>{StorePage(
                                    "com.nolvary.countingsheep", "cross_promo", "win_menu", "me")});
}

// The entry called "bad" is a good game here and simply fills position 1. The showings therefore
// go from pillowfort to countingsheep.
TEST_F(PromoOnLoopback, ByCountEachShowingHidesTheIconUntilTheNextGamesPictureArrives) {
    Route("/.json",
          HttpReply(200,
                    Feed(Server(), Game("com.nolvary.pillowfort", Server() + "/fort.png")).dump()));
    Route("/fort.png", HttpReply(200, Png(6, 6)));
    CrossPromo_Icon& icon = Run<CrossPromo_Icon>(kIcon);
    Pump([&] { return icon.isEnable == "1"; });
    Reshow(icon);
    Pump([&] { return icon.nativeAdIsLoaded; });
    EXPECT_EQ(icon.link, "com.nolvary.pillowfort");
    // A stalled reply keeps the second picture from arriving, so the state between the choice and
    // the end of the download can be looked at. The link already names the new game while the icon
    // is still hidden.
    Route("/sheep.png", HttpReply::Stall());
    Reshow(icon);
    engine.Frame();
    EXPECT_FALSE(icon.nativeAdIsLoaded);
    EXPECT_FALSE(engine.Find("Promo/Shown")->activeSelf());
    EXPECT_EQ(icon.link, "com.nolvary.countingsheep");
}

TEST_F(PromoOnLoopback, ByTimeTheIconKeepsItsGameUntilTheDelayHasPassed) {
    Route("/.json",
          HttpReply(200,
                    Feed(Server(), Game("com.nolvary.pillowfort", Server() + "/fort.png")).dump()));
    Route("/fort.png", HttpReply(200, Png(6, 6)));
    json settings = kIcon;
    settings["typeOfAds"] = "time";
    CrossPromo_Icon& icon = Run<CrossPromo_Icon>(settings);
    Pump([&] { return icon.isEnable == "1"; });
    Reshow(icon);
    Pump([&] { return icon.nativeAdIsLoaded; });
    EXPECT_EQ(icon.link, "com.nolvary.pillowfort");
    // The number of requests so far is kept to show that a showing within the delay fetches
    // neither the feed nor a picture.
    const int asked = server_->Requests();
    engine.virtualClock()->Advance(59);
    Reshow(icon);
    engine.Frame();
    EXPECT_TRUE(icon.nativeAdIsLoaded);
    EXPECT_TRUE(engine.Find("Promo/Shown")->activeSelf());
    EXPECT_EQ(server_->Requests(), asked);

    // 59 and 2 seconds make 61, which is past the delay. The showing at 59 seconds must not have
    // restarted the count, or these 2 seconds would not be enough to move on.
    engine.virtualClock()->Advance(2);
    Reshow(icon);
    engine.Frame();
    EXPECT_FALSE(engine.Find("Promo/Shown")->activeSelf());
    Pump([&] { return icon.nativeAdIsLoaded; });
    EXPECT_EQ(icon.link, "com.nolvary.countingsheep");
}

// A game is passed over either because its feed entry is refused or because its picture cannot be
// used. In both cases the reason is logged, nothing is shown, and the following showing reaches
// the good game at the next position.
TEST_F(PromoOnLoopback, ABadGameOrPictureIsLoggedAndSkippedAndTheNextGameShows) {
    struct Case {
        const char* name;
        std::function<json(const std::string& server)> bad;
        HttpReply picture;  // served at /bad.png
        const char* logged;
    };
    const std::string png = Png(8, 4);
    std::string forged = png;  // IHDR width and height claim 20000 x 20000
    // In a PNG the width starts at byte 16, after the 8 byte signature and the 4 byte length and 4
    // byte type of the first chunk, and the height follows at byte 20. Both are big-endian: 0x4E20
    // is 78 * 256 + 32 = 20000. The chunk's checksum is still the one for 8 x 4.
    for (int at : {16, 20}) {
        forged[at] = 0, forged[at + 1] = 0, forged[at + 2] = char(0x4E), forged[at + 3] = 0x20;
    }
    const auto game = [](json id) {
        // The id is captured by value because the returned function is called long after this
        // lambda and its parameter are gone.
        return [id](const std::string& s) { return Game(id, s + "/bad.png"); };
    };
    const auto goodGame = game("com.nolvary.pillowfort");
    // While the entry itself is at fault, /bad.png serves a good picture, so the expected message
    // can come only from the refused field. From the truncated picture on, the entry is good and
    // the reply is what fails.
    const Case cases[] = {
        {"id of the wrong type", game(42), HttpReply(200, png), "lacks a text \"id\""},
        {"picture address of the wrong type",
         [](const std::string&) {
             // The braces round 1 make an array, so the address is present but is not text.
             return json{{"android", {{"id", "com.a.b"}, {"image_icon", {1}}}}};
         },
         HttpReply(200, png), "lacks a text \"id\" or \"image_icon\""},
        {"no \"android\" member",
         [](const std::string&) {
             return json{{"ios", {}}};
         },
         HttpReply(200, png), "has no \"android\" member"},
        {"control character in the id", game("com.a\nb"), HttpReply(200, png), "id refused"},
        {"leading dash in the id", game("-com.a.b"), HttpReply(200, png), "id refused"},
        {"another scheme in the id", game("javascript:alert(1)"), HttpReply(200, png),
         "id refused"},
        // The link's own parser would take "com.a.b" for the id and the rest for a parameter.
        {"a parameter in the id", game("com.a.b&id2=x"), HttpReply(200, png), "id refused"},
        {"file: picture", [](const std::string&) { return Game("com.a.b", "file:///etc/passwd"); },
         HttpReply(200, png), "picture address refused (scheme not allowed)"},
        {"leading dash in the picture",
         [](const std::string&) { return Game("com.a.b", "-http://x/y.png"); }, HttpReply(200, png),
         "picture address refused"},
        {"truncated picture", goodGame, HttpReply(200, png.substr(0, png.size() / 2)),
         "picture failed"},
        {"20000 x 20000 in the header", goodGame, HttpReply(200, forged),
         "picture failed (picture too large"},
        {"not a picture", goodGame, HttpReply(200, "<html>hello</html>"), "picture failed"},
        {"slower than the limit", goodGame, HttpReply::Stall(), "picture failed"},
        {"redirect loop", goodGame, HttpReply(302, "", {{"Location", "/bad.png"}}),
         "picture failed"},
        {"redirect to file:", goodGame, HttpReply(302, "", {{"Location", "file:///etc/passwd"}}),
         "picture failed"},
    };
    // The opener's record keeps growing through the loop, so the expected number of opened pages
    // is carried from case to case.
    std::size_t opened = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        // Each case leaves the position beyond the bad game. Resetting it to 0 makes the next case
        // start at position 1, where the bad game stands.
        engine.prefs().SetInt(CrossPromo_Icon::kGameCountKey, 0);
        Route("/.json", HttpReply(200, Feed(Server(), c.bad(Server())).dump()));
        Route("/bad.png", c.picture);
        CrossPromo_Icon& icon = Run<CrossPromo_Icon>(kIcon);
        Pump([&] { return icon.isEnable == "1"; });
        Reshow(icon);
        Pump([&] { return Logged(c.logged); });
        EXPECT_TRUE(Logged(c.logged));
        EXPECT_TRUE(Logged("[CROSSPROMO] Curent game to load is bad"));
        EXPECT_FALSE(icon.nativeAdIsLoaded);
        engine.Frame();
        EXPECT_FALSE(engine.Find("Promo/Shown")->activeSelf());

        // The next showing moves on to the good game, and a tap opens only its page.
        Reshow(icon);
        Pump([&] { return icon.nativeAdIsLoaded; });
        EXPECT_EQ(icon.link, "com.nolvary.countingsheep");
        engine.Frame();
        EXPECT_TRUE(engine.Find("Promo/Shown")->activeSelf());
        icon.BT_Click();
        // The size is checked before back() is used, and it also shows that this case added one
        // page and no more.
        const auto lines = opener.Opened(++opened);
        ASSERT_EQ(lines.size(), opened);
        EXPECT_EQ(lines.back(),
                  StorePage("com.nolvary.countingsheep", "cross_promo", "win_menu", "me"));
    }
}

TEST_F(PromoOnLoopback, ABadFeedIsLoggedAndTheLocalListServes) {
    struct Case {
        const char* name;
        HttpReply feed;
        const char* logged;
    };
    // These two feeds are valid JSON with the promotion enabled, so what is wrong comes to light
    // only when a showing tries to choose from the list.
    json wrongList = Feed("");
    wrongList["me"]["android"]["cross_promo"]["games"] = "sheep";
    json noList = Feed("");
    noList["me"]["android"]["cross_promo"].erase("games");
    const Case cases[] = {
        {"not JSON", HttpReply(200, "{\"me\": ["), "[CROSSPROMO] feed is not JSON"},
        {"not an object", HttpReply(200, "[1,2]"),
         "[CROSSPROMO] feed is not a JSON object; the local list serves"},
        {"not found", HttpReply(404),
         "[CROSSPROMO] feed unreachable (HTTP 404); the local list serves"},
        {"slower than the limit", HttpReply::Stall(), "[CROSSPROMO] feed unreachable ("},
        {"redirect loop", HttpReply(302, "", {{"Location", "/.json"}}),
         "[CROSSPROMO] feed unreachable ("},
        {"larger than the cap", HttpReply(200, std::string(2 << 20, ' ')),
         "[CROSSPROMO] feed unreachable (response too large"},
        {"list of the wrong type", HttpReply(200, wrongList.dump()),
         "[CROSSPROMO] nothing to promote in the feed's list for the rest of the run"},
        {"list missing", HttpReply(200, noList.dump()),
         "[CROSSPROMO] nothing to promote in the feed's list for the rest of the run"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        Route("/.json", c.feed);
        CrossPromo_Icon& icon = Run<CrossPromo_Icon>(kIcon);
        // Feeds that cannot be read end the wait with their log line. The two with an unusable
        // list set isEnable first and log only at the next showing, which is why Reshow and a
        // second wait follow.
        Pump([&] { return icon.isEnable == "1" || Logged(c.logged); });
        Reshow(icon);
        Pump([&] { return Logged(c.logged); });
        EXPECT_TRUE(Logged(c.logged));
        EXPECT_FALSE(icon.nativeAdIsLoaded);
        engine.Frame();
        EXPECT_FALSE(engine.Find("Promo/Shown")->activeSelf());
    }
    // Checked once for the whole loop: none of the cases may have led to a picture being
    // requested.
    for (const std::string& p : server_->Paths()) EXPECT_NE(p, "/sheep.png");
}

TEST_F(PromoOnLoopback, AGameKeyCannotForgeALogLine) {
    json f = Feed(Server());
    // The key holds a line feed and a carriage return, and the log is expected to have a "?" for
    // each. The key has no entry in the feed, so it is named twice: as the chosen game and in the
    // message about the missing member.
    f["me"]["android"]["cross_promo"]["games"] = {"x", "a\n[CROSSPROMO] forged\r", "sheep"};
    Route("/.json", HttpReply(200, f.dump()));
    CrossPromo_Icon& icon = Run<CrossPromo_Icon>(kIcon);
    Pump([&] { return icon.isEnable == "1"; });
    Reshow(icon);
    engine.Frame();
    EXPECT_TRUE(log.Contains(
        "[CROSSPROMO] skipped game \"a?[CROSSPROMO] forged?\" has no \"android\" member"));
    EXPECT_TRUE(log.Contains("[CROSSPROMO] Curent game to load is a?[CROSSPROMO] forged?"));
    for (const std::string& line : log.Lines())
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
}

TEST_F(PromoOnLoopback, AListOfTenThousandGamesIsReadAndRotated) {
    json f = Feed(Server());
    json& games = f["me"]["android"]["cross_promo"]["games"];
    // The list ends up with the filler and 10001 games, which is the number logged. At 8 bytes for
    // each added entry, it grows the feed by about 80,000 bytes, far below the 2 MiB reply that is
    // refused as too large.
    for (int i = 0; i < 10'000; ++i) games.push_back("sheep");
    Route("/.json", HttpReply(200, f.dump()));
    // Position 9000 lies inside the list, so it is used as it stands and 9001 is stored, with no
    // fall back to the start.
    engine.prefs().SetInt(CrossPromo_Icon::kGameCountKey, 9'000);
    CrossPromo_Icon& icon = Run<CrossPromo_Icon>(kIcon);
    Pump([&] { return icon.isEnable == "1"; });
    Reshow(icon);
    Pump([&] { return icon.nativeAdIsLoaded; });
    EXPECT_TRUE(icon.nativeAdIsLoaded);
    EXPECT_TRUE(log.Contains("[CROSSPROMO] games in promo - 10001"));
    EXPECT_EQ(engine.prefs().GetInt(CrossPromo_Icon::kGameCountKey), 9'001);
}

TEST_F(PromoOnLoopback, WithoutAFeedAddressTheIconSaysSoOnceAndAsksNothing) {
    // Loading the scene is one showing and the loop adds three, yet the message may appear only
    // once and the server must not be asked at all.
    CrossPromo_Icon& icon = Run<CrossPromo_Icon>(kIcon, "");
    for (int i = 0; i < 3; ++i) {
        Reshow(icon);
        engine.Frame();
    }
    EXPECT_EQ(log.Count("[CROSSPROMO] no feed address set; the local list serves"), 1u);
    EXPECT_EQ(server_->Requests(), 0);
}

TEST_F(PromoOnLoopback, WithTheTutorialRuleTheIconHidesOnStageOneUpToLevelSeven) {
    Route("/.json", HttpReply(200, Feed(Server()).dump()));
    json settings = kIcon;
    settings["isShowAfterTutorial"] = true;
    CrossPromo_Icon& icon = Run<CrossPromo_Icon>(settings);
    GameManager& gm = *GameManager::instance;
    // Set before any frame is pumped, so that the rule does not keep the icon from loading its
    // picture in the first place.
    gm.currentLevel = 8;
    Pump([&] { return icon.isEnable == "1"; });
    Reshow(icon);
    Pump([&] { return icon.nativeAdIsLoaded; });
    engine.Frame();
    EXPECT_TRUE(engine.Find("Promo/Shown")->activeSelf());
    for (const auto& [stage, level, shown] :
         {std::tuple{1, 7, false}, {1, 1, false}, {2, 1, true}, {1, 8, true}}) {
        SCOPED_TRACE(std::to_string(stage) + "_" + std::to_string(level));
        gm.currentStage = stage;
        gm.currentLevel = level;
        // There is no new showing between the steps: one frame is enough for the icon to follow
        // the stage and level. Hiding it keeps the downloaded picture, so it can come back at once
        // without another request.
        engine.Frame();
        EXPECT_EQ(engine.Find("Promo/Shown")->activeSelf(), shown);
        EXPECT_TRUE(icon.nativeAdIsLoaded);
    }
}

// The panel reference "." is the Promo object itself, so closing the panel switches off the whole
// object and not just the "Shown" child.
const json kBootUp = {{"type", "CrossPromo_BootUp"},
                      {"game_id", "me"},
                      {"verbose", true},
                      {"crossPromo", "./Shown"},
                      {"panel", "."}};

TEST_F(PromoOnLoopback, TheBootUpPromoDownloadsFromTheThirdStartOnAndClosesOnItsButton) {
    Route("/.json", HttpReply(200, Feed(Server()).dump()));
    // Each Run loads the scene anew and counts as one start of the game. The launch count survives
    // because it is kept in the engine's preferences.
    for (int start = 1; start <= 2; ++start) {
        Run<CrossPromo_BootUp>(kBootUp);
        engine.Frame();
        EXPECT_EQ(engine.prefs().GetInt(CrossPromo_BootUp::kLaunchKey), start);
        EXPECT_TRUE(
            log.Contains("[BOOTUPPROMO] Should not load textures - " + std::to_string(start)));
    }
    // During the first two starts not even the feed is asked for.
    EXPECT_EQ(server_->Requests(), 0);
    CrossPromo_BootUp& promo = Run<CrossPromo_BootUp>(kBootUp);
    Pump([&] { return promo.nativeAdIsLoaded; });
    ASSERT_TRUE(promo.nativeAdIsLoaded);
    engine.Frame();
    EXPECT_TRUE(engine.Find("Promo/Shown")->activeSelf());
    EXPECT_EQ(promo.link, "com.nolvary.countingsheep");
    // The launch count stops at 2, so every later start also qualifies. The list position happens
    // to be 2 as well: "sheep" stood at 1 and the next position was stored.
    EXPECT_EQ(engine.prefs().GetInt(CrossPromo_BootUp::kLaunchKey), 2);
    EXPECT_EQ(engine.prefs().GetInt(CrossPromo_BootUp::kOwnListKey), 2);
    EXPECT_TRUE(log.Contains("[BOOTUPPROMO] image Loaded"));

    promo.BT_Click();
    EXPECT_EQ(opener.Opened(1), std::vector<std::string>{StorePage("com.nolvary.countingsheep",
                                                                   "bootup", "bootup", "me")});
    promo.BT_Close();
    EXPECT_FALSE(engine.Find("Promo")->activeSelf());
}

TEST_F(PromoOnLoopback, ThePublisherWideListStepsOverThisGameUnderItsOwnKey) {
    json f = Feed(Server());
    // The value 2 selects the publisher-wide list in place of the game's own one. That list has
    // its own position key: the stored 1 points at "me", which is stepped over to "sheep" at 2,
    // and 3 is stored. The own list's key stays at 0.
    f["me"]["android"]["bootup_promo"]["enable"] = 2;
    f["_nolvary"]["android"]["games"] = {"x", "me", "sheep"};
    Route("/.json", HttpReply(200, f.dump()));
    // With 2 starts already counted, this one is allowed to download straight away.
    engine.prefs().SetInt(CrossPromo_BootUp::kLaunchKey, 2);
    engine.prefs().SetInt(CrossPromo_BootUp::kMainListKey, 1);
    CrossPromo_BootUp& promo = Run<CrossPromo_BootUp>(kBootUp);
    Pump([&] { return promo.nativeAdIsLoaded; });
    EXPECT_TRUE(promo.nativeAdIsLoaded);
    EXPECT_EQ(promo.link, "com.nolvary.countingsheep");
    EXPECT_EQ(engine.prefs().GetInt(CrossPromo_BootUp::kMainListKey), 3);
    EXPECT_EQ(engine.prefs().GetInt(CrossPromo_BootUp::kOwnListKey), 0);
    EXPECT_TRUE(log.Contains("[BOOTUPPROMO] Curent game to load is me"));
    EXPECT_TRUE(log.Contains("[BOOTUPPROMO] Curent game to load is sheep"));
}

TEST_F(PromoOnLoopback, ABootUpPictureThatFailsLeavesThePanelHidden) {
    Route("/.json", HttpReply(200, Feed(Server()).dump()));
    // The reply is a success with a body that does not decode, so the failure comes from the
    // picture and not from the request.
    Route("/sheep.png", HttpReply(200, "GIF89a not a png"));
    engine.prefs().SetInt(CrossPromo_BootUp::kLaunchKey, 2);
    CrossPromo_BootUp& promo = Run<CrossPromo_BootUp>(kBootUp);
    Pump([&] { return Logged("[BOOTUPPROMO] picture failed"); });
    EXPECT_TRUE(Logged("); no boot-up promotion this run"));
    engine.Frame();
    EXPECT_FALSE(promo.nativeAdIsLoaded);
    EXPECT_FALSE(engine.Find("Promo/Shown")->activeSelf());
}

}  // namespace
