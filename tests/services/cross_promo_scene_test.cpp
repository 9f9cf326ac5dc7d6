// The promotions as the shipped main scene places them: the boot-up panel and the main menu's
// promotion slot, fed from a loopback server, pressed through their own buttons.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "menus/gdpr_menu.h"
#include "menus/main_scene_fixture.h"
#include "platform/prefs/prefs.h"
#include "services/cross_promo_bootup.h"
#include "services/recording_opener.h"
#include "support/loopback_http_server.h"

namespace {

using nlohmann::json;
using wk::test::HttpReply;

// Makes a real PNG through a file and returns its bytes, so the game downloads and decodes a
// picture as it would from a server.
std::string Png(const std::filesystem::path& file) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 9, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 80, 60, 255));
    EXPECT_EQ(IMG_SavePNG(s, file.c_str()), 0);
    SDL_FreeSurface(s);
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Serves a small promotion feed and its picture from a loopback server and points the game to it
// through an environment variable. The game must be started after this constructor, as the test's
// GameRun is, and Until then runs frames while the downloads go on.
class ShippedPromoTest : public screentest::MainSceneTest {
  protected:
    ShippedPromoTest()
        : server_([this](const std::string& path) {
              // feed_ is read when a request comes, not when the server is made. It can therefore
              // be filled below, once the server's address is known.
              if (path == "/.json") return HttpReply(200, feed_);
              if (path == "/pic.png") return HttpReply(200, png_);
              return HttpReply(404);
          }) {
        const std::string pic = server_.Url("/pic.png");
        const json game = {{"android",
                            {{"id", "com.nolvary.moonballoon"},
                             {"image_icon", pic},
                             {"image_landscape", pic},
                             {"frame_color", "2f7fc0"}}}};
        // "x" is listed first but has no entry of its own, so the promotion has to pass on to
        // "moonballoon". The enable flag comes once as text and once as a number, and both must
        // count as on.
        feed_ = json{
            {"wakeupcall",
             {{"android",
               {{"cross_promo", {{"enable", "1"}, {"games", {"x", "moonballoon"}}}},
                {"bootup_promo", {{"enable", 1}, {"games", {"x", "moonballoon"}}}}}}}},
            {"moonballoon",
             game}}.dump();
        setenv("WAKEUP_CROSS_PROMOTION_FEED_ADDRESS", server_.Url("/.json").c_str(), 1);
    }
    // Later tests in the same process must not be sent to a server that has gone.
    ~ShippedPromoTest() override { unsetenv("WAKEUP_CROSS_PROMOTION_FEED_ADDRESS"); }

    // Frames of the game until `done`; downloads run in real time beside the virtual clock.
    template <class F>
    static bool Until(screentest::GameRun& run, F done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < end) {
            run.engine.Frame();
            // Gives the download real time; frames alone only move the virtual clock.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }

    servicetest::RecordingOpener opener{dir.Path()};
    std::string png_ = Png(dir.Path() / "pic.png"), feed_;
    // Declared last, so it stops before the strings its handler reads are destroyed.
    wk::test::LoopbackHttpServer server_;
};

TEST_F(ShippedPromoTest, TheBootUpPanelAndTheMenuIconShowTheFeedsGameAndOpenItsStorePage) {
    {
        // The inner block closes these preferences before the game opens the same file.
        wk::Prefs prefs(PrefsFile());
        prefs.SetInt(GDPRMenu::kConsentKey, 1);
        prefs.SetInt(CrossPromo_BootUp::kLaunchKey, 2);
    }
    screentest::GameRun run(PrefsFile());
    ASSERT_TRUE(Until(run, [&] { return run.Shown("CrossPromoBootUp/Panel"); }));
    ASSERT_TRUE(run.Press("CrossPromoBootUp/Panel/Frame/Picture"));
    // The referrer is a query inside a query, so its own "=" and "&" are written %3D and %26 to
    // keep it a single value.
    const std::string referrer =
        "https://play.google.com/store/apps/"
        "details?id=com.nolvary.moonballoon&referrer=utm_source%3D";
    EXPECT_EQ(
        opener.Opened(1).back(),
        referrer +
            "bootup%26utm_medium%3Dclick%26utm_campaign%3Dwakeupcall%26utm_campaign%3Dbootup");
    ASSERT_TRUE(run.Press("CrossPromoBootUp/Panel/BT_Close"));
    run.engine.Frame();
    EXPECT_FALSE(run.Shown("CrossPromoBootUp"));

    // The menu icon waits for the main menu's next showing, the feed being in by then.
    EXPECT_FALSE(run.Shown("MainMenu/CrossPromo/Feed"));
    ASSERT_TRUE(run.Press("MainMenu/BT_Play"));
    // Lets the change of menu finish before Back is pressed.
    run.engine.RunFor(1.5);
    ASSERT_TRUE(run.Press("StageMenu/BT_Back"));
    ASSERT_TRUE(Until(run, [&] { return run.Shown("MainMenu/CrossPromo/Feed"); }));
    ASSERT_TRUE(run.Press("MainMenu/CrossPromo/Feed"));
    EXPECT_EQ(opener.Opened(2).back(), referrer +
                                           "cross_promo%26utm_medium%3Dclick%26utm_campaign%"
                                           "3Dwakeupcall%26utm_campaign%3Dwin_menu");
}

}  // namespace
