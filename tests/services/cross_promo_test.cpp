// Cross-promotion: the rotation through feed lists, the store links, the boot-up launch counter,
// and the icon against feeds and pictures served on loopback, good and bad.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/prefs/prefs.h"
#include "platform/sdk/services.h"
#include "services/cross_promo.h"
#include "services/cross_promo_bootup.h"
#include "services/cross_promo_feed.h"
#include "services/cross_promo_icon.h"
#include "support/loopback_http_server.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;
using wk::test::HttpReply;

TEST(CrossPromoFeed, ChoosingWalksTheListSkippingThisGameOnce) {
    struct Case {
        const char* name;
        json list;
        int stored;
        std::vector<std::string> shown;  // candidates of successive choices; "" = nothing
        int storedAfter;
        bool ignore;
    };
    const Case cases[] = {
        {"this game at 1 is stepped over", {"x", "me", "A"}, 0, {"A", "A"}, 3, false},
        {"only this game: nothing for the run", {"x", "me"}, 5, {""}, 5, true},
        {"rotation from 2", {"x", "A", "B", "C"}, 2, {"B", "C", "A"}, 2, false},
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
            choice = crosspromo::Choose(c.list, engine.prefs(), "k", "me", {});
            EXPECT_EQ(choice.candidate, want);
        }
        EXPECT_EQ(engine.prefs().GetInt("k"), c.storedAfter);
        EXPECT_EQ(choice.ignore, c.ignore);
    }
}

TEST(CrossPromoFeed, StoreLinksCarryTheirReferrer) {
    using crosspromo::LinkSource;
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

std::string Png(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 40, 160, 220, 255));
    const auto file = std::filesystem::temp_directory_path() /
                      ("wk_promo_" + std::to_string(::getpid()) + ".png");
    EXPECT_EQ(IMG_SavePNG(s, file.c_str()), 0);
    SDL_FreeSurface(s);
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::filesystem::remove(file);
    return bytes.str();
}

// A feed for "me" whose icon list promotes "sheep", with the picture at `picture`.
json Feed(const std::string& picture, json id = "com.nolvary.countingsheep") {
    return {{"me",
             {{"android",
               {{"id", "com.nolvary.wakeupcall"},
                {"cross_promo", {{"enable", 1}, {"games", {"x", "sheep"}}}},
                {"bootup_promo", {{"enable", "1"}, {"games", {"x", "sheep"}}}}}}}},
            {"sheep",
             {{"android",
               {{"id", id},
                {"image_icon", picture},
                {"image_landscape", picture},
                {"frame_color", "ff8800"}}}}},
            {"_nolvary", {{"android", {{"games", {"x", "sheep"}}}}}}};
}

class PromoOnLoopback : public ::testing::Test {
  protected:
    void Serve(std::map<std::string, HttpReply> routes) {
        routes_ = std::move(routes);
        server_ = std::make_unique<wk::test::LoopbackHttpServer>([this](const std::string& p) {
            auto it = routes_.find(p);
            return it == routes_.end() ? HttpReply(404) : it->second;
        });
    }
    // The scene with one promotion component, its feed address pointing at the server.
    template <class T>
    T& Run(const json& component, const std::string& feedPath = "/.json") {
        std::ofstream(dir.Path() / "services.json")
            << json{{"crossPromotion", {{"feedAddress", server_->Url(feedPath)}}}}.dump();
        wk::Services& services = wk::Services::Of(engine);
        services.SetConfig(wk::ServiceConfig::Load(
            wk::paths::Assets() / "config" / "services.json", dir.Path() / "services.json"));
        wk::HttpLimits limits;
        limits.totalTimeout = std::chrono::milliseconds(1500);
        services.SetHttpLimits(limits);
        engine.LoadSceneFromJson(
            "Main", {{"objects", {{{"name", "Promo"}, {"components", {component}}}}}},
            "Main.json", wk::LoadMode::Single);
        return *engine.Find("Promo")->GetComponent<T>();
    }
    // Frames until `done` or the downloads have had time to fail; the loop never blocks.
    template <class F>
    void Pump(F done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(6);
        while (!done() && std::chrono::steady_clock::now() < end) {
            engine.Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    bool Logged(const std::string& part) const {
        for (const std::string& l : log.Lines())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    wk::Log::Quiet quiet;
    wk::Log::Capture log;
    testsupport::TempDir dir;
    std::map<std::string, HttpReply> routes_;
    std::unique_ptr<wk::test::LoopbackHttpServer> server_;
    wk::Engine engine;
};

const json kIcon = {{"type", "CrossPromo_Icon"}, {"game_id", "me"}, {"verbose", true}};

TEST_F(PromoOnLoopback, TheIconShowsTheFeedsGameWithItsPictureAndLink) {
    Serve({{"/.json", HttpReply(200, Feed("http://127.0.0.1:1/x").dump())}});
    // The picture address needs the server's port, known only now.
    routes_["/.json"] = HttpReply(200, Feed(server_->Url("/sheep.png")).dump());
    routes_["/sheep.png"] = HttpReply(200, Png(8, 4));
    CrossPromo_Icon& icon = Run<CrossPromo_Icon>(kIcon);
    // The first enabling finds no feed yet and fetches it again; a later one loads the game.
    Pump([&] { return icon.isEnable == "1"; });
    icon.gameObject().SetActive(false);
    icon.gameObject().SetActive(true);
    Pump([&] { return icon.nativeAdIsLoaded; });
    ASSERT_TRUE(icon.nativeAdIsLoaded);
    EXPECT_EQ(icon.link, "com.nolvary.countingsheep");
    ASSERT_TRUE(icon.nativeAdSprite);
    EXPECT_EQ(icon.nativeAdSprite->w, 8);
    EXPECT_TRUE(log.Contains("[CROSSPROMO] Curent game to load is sheep"));
    EXPECT_EQ(engine.prefs().GetInt(CrossPromo_Icon::kGameCountKey), 2);
}

TEST_F(PromoOnLoopback, BadFeedsAndPicturesAreLoggedAndShowNothing) {
    struct Case {
        const char* name;
        std::function<json(const std::string& pic)> feed;  // null: the body is "raw"
        std::string raw;
        HttpReply picture;
        const char* logged;
    };
    const std::string png = Png(8, 4);
    std::string forged = png;  // IHDR width and height claim 20000 x 20000
    for (int at : {16, 20}) {
        forged[at] = 0, forged[at + 1] = 0, forged[at + 2] = char(0x4E), forged[at + 3] = 0x20;
    }
    const auto ok = [](const std::string& pic) { return Feed(pic); };
    const Case cases[] = {
        {"not JSON", nullptr, "{\"me\": [", HttpReply(200, png), "feed is not JSON"},
        {"not an object", nullptr, "[1,2]", HttpReply(200, png), "feed is not a JSON object"},
        {"wrong types",
         [](const std::string&) { return json{{"me", {{"android", 7}}}}; }, "",
         HttpReply(200, png), "Will not load"},
        {"missing members",
         [](const std::string& pic) {
             json f = Feed(pic);
             f["sheep"]["android"].erase("id");
             return f;
         },
         "", HttpReply(200, png), "lacks a text \"id\""},
        {"control character in the id",
         [](const std::string& pic) { return Feed(pic, "com.a\nb"); }, "", HttpReply(200, png),
         "id refused"},
        {"leading dash", [](const std::string& pic) { return Feed(pic, "-com.a"); }, "",
         HttpReply(200, png), "id refused"},
        {"other scheme in the picture",
         [](const std::string&) { return Feed("file:///etc/passwd"); }, "", HttpReply(200, png),
         "picture address refused"},
        {"truncated picture", ok, "", HttpReply(200, png.substr(0, png.size() / 2)),
         "picture failed"},
        {"20000 x 20000 header", ok, "", HttpReply(200, forged), "picture failed (picture too"},
        {"not a picture", ok, "", HttpReply(200, "<html>hello</html>"), "picture failed"},
        {"slower than the limit", ok, "", HttpReply::Stall(), "picture failed"},
        {"redirect loop", ok, "", HttpReply(302, "", {{"Location", "/sheep.png"}}),
         "picture failed"},
        {"redirect to file:", ok, "", HttpReply(302, "", {{"Location", "file:///etc/passwd"}}),
         "picture failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        Serve({});
        const std::string pic = server_->Url("/sheep.png");
        routes_["/.json"] = HttpReply(200, c.feed ? c.feed(pic).dump() : c.raw);
        routes_["/sheep.png"] = c.picture;
        CrossPromo_Icon& icon = Run<CrossPromo_Icon>(kIcon);
        Pump([&] { return Logged(c.logged); });
        icon.gameObject().SetActive(false);
        icon.gameObject().SetActive(true);
        Pump([&] { return Logged("picture failed") || Logged("refused") || Logged("lacks"); });
        EXPECT_TRUE(Logged(c.logged));
        EXPECT_FALSE(icon.nativeAdIsLoaded);
        EXPECT_EQ(icon.nativeAdSprite, nullptr);
    }
}

TEST_F(PromoOnLoopback, AHugeFeedListIsReadWithoutTroubleAndAnUnreachableFeedIsLogged) {
    Serve({});
    json f = Feed(server_->Url("/sheep.png"));
    json& games = f["me"]["android"]["cross_promo"]["games"];
    for (int i = 0; i < 10'000; ++i) games.push_back("sheep");
    routes_["/.json"] = HttpReply(200, f.dump());
    routes_["/sheep.png"] = HttpReply(200, Png(4, 4));
    CrossPromo_Icon& icon = Run<CrossPromo_Icon>(kIcon);
    Pump([&] { return icon.isEnable == "1"; });
    icon.gameObject().SetActive(false);
    icon.gameObject().SetActive(true);
    Pump([&] { return icon.nativeAdIsLoaded; });
    EXPECT_TRUE(icon.nativeAdIsLoaded);
    EXPECT_TRUE(log.Contains("[CROSSPROMO] games in promo - 10001"));

    log.Clear();
    CrossPromo_Icon& gone = Run<CrossPromo_Icon>(kIcon, "/missing.json");
    Pump([&] { return Logged("feed unreachable (HTTP 404)"); });
    EXPECT_TRUE(Logged("[CROSSPROMO] feed unreachable (HTTP 404); the local list serves"));
    EXPECT_EQ(gone.isEnable, "0");
}

TEST_F(PromoOnLoopback, TheBootUpPromoDownloadsFromTheThirdStartOn) {
    Serve({});
    routes_["/.json"] = HttpReply(200, Feed(server_->Url("/sheep.png")).dump());
    routes_["/sheep.png"] = HttpReply(200, Png(16, 9));
    const json bootUp = {{"type", "CrossPromo_BootUp"}, {"game_id", "me"}, {"verbose", true}};
    for (int start = 1; start <= 2; ++start) {
        Run<CrossPromo_BootUp>(bootUp);
        engine.Frame();
        EXPECT_EQ(engine.prefs().GetInt(CrossPromo_BootUp::kLaunchKey), start);
    }
    EXPECT_EQ(server_->Requests(), 0);
    CrossPromo_BootUp& promo = Run<CrossPromo_BootUp>(bootUp);
    Pump([&] { return promo.nativeAdIsLoaded; });
    EXPECT_TRUE(promo.nativeAdIsLoaded);
    EXPECT_EQ(promo.link, "com.nolvary.countingsheep");
    EXPECT_EQ(engine.prefs().GetInt(CrossPromo_BootUp::kLaunchKey), 2);
    EXPECT_EQ(engine.prefs().GetInt(CrossPromo_BootUp::kOwnListKey), 2);
    EXPECT_TRUE(log.Contains("[BOOTUPPROMO] image Loaded"));
}

}  // namespace
