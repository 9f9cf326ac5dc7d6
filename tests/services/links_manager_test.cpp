// The links manager: each operation's address through the real system opener (a recording
// script), the first-manager rule, and every link button of the screens.
#include "services/links_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "menus/main_scene_fixture.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/sdk/services.h"
#include "services/recording_opener.h"
#include "support/temp_dir.h"

namespace {

using servicetest::RecordingOpener;

// Plays link operations and checks which address reaches the system opener. LinksTest loads a
// small scene of LinksManager objects after setting the service configuration, then calls the
// operations directly. LinkButtons instead presses the buttons of the shipped main scene in one
// continuous run. In both, the opened addresses come back through a RecordingOpener, whose record
// only grows during a test, so a check asks for the total number of lines expected so far. The
// opener works in the background, so each check waits for its lines instead of reading the record
// at once.
nlohmann::json LinksScene(const std::string& secondMoreGames = "") {
    nlohmann::json scene = {
        {"objects", {{{"name", "Links"}, {"components", {{{"type", "LinksManager"}}}}}}}};
    // With the default empty string the scene holds one manager. Any other value appends a second
    // object, after the first, whose moreGames field carries that value.
    if (!secondMoreGames.empty())
        scene["objects"].push_back(
            {{"name", "Links2"},
             {"components", {{{"type", "LinksManager"}, {"moreGames", secondMoreGames}}}}});
    return scene;
}

// The member order matters: the directory must exist before the opener writes its script there,
// and the opener must have set its environment variable before the engine runs. Destruction goes
// the other way, so the engine is gone before the script and the directory are.
class LinksTest : public ::testing::Test {
  protected:
    // The user settings path names a file that does not exist, so the addresses come from the
    // shipped services.json alone. The configuration is set before the scene is loaded, so the
    // managers find it when they start.
    void Load(const nlohmann::json& scene) {
        wk::Services::Of(engine).SetConfig(wk::ServiceConfig::Load(
            wk::paths::Assets() / "config" / "services.json", "/nonexistent"));
        engine.LoadSceneFromJson("Main", scene, "Main.json", wk::LoadMode::Single);
    }
    // The lookup is dereferenced unchecked, so Load must have run and the name must be an object
    // of that scene.
    LinksManager& Manager(const char* object = "Links") {
        return *engine.Find(object)->GetComponent<LinksManager>();
    }

    wk::Log::Quiet quiet;
    testsupport::TempDir dir;
    RecordingOpener opener{dir.Path()};
    wk::Engine engine;
};

TEST_F(LinksTest, EachOperationOpensItsAddressAndTheSocialOnesFireTheirEvents) {
    Load(LinksScene());
    LinksManager& links = Manager();
    // No frame is run between an operation and the check of this list, so an event has to fire
    // inside the call itself to be seen.
    std::vector<std::string> fired;
    links.onFacebookEvent.AddListener([&] { fired.push_back("facebook"); });
    links.onTwitterEvent.AddListener([&] { fired.push_back("twitter"); });
    links.onMoreGamesEvent.AddListener([&] { fired.push_back("more games"); });

    // An empty last column is a check too: it demands that the operation fires none of the three
    // events listened to.
    const struct {
        const char* name;
        std::function<void()> call;
        std::string opened;
        std::vector<std::string> fired;
    } cases[] = {
        // A market: address opens its store page on a desktop.
        {"RateIt",
         [&] { links.RateIt(); },
         "https://play.google.com/store/apps/details?id=com.nolvary.wakeupcall",
         {}},
        {"Link_Android",
         [&] { links.Link_Android(); },
         "https://play.google.com/store/apps/details?id=com.nolvary.wakeupcall",
         {}},
        {"Link_iOS", [&] { links.Link_iOS(); }, "https://apps.apple.com/app/id1234567890", {}},
        {"MoreGames",
         [&] { links.MoreGames(); },
         "https://play.google.com/store/apps/developer?id=Nolvary%20Games",
         {"more games"}},
        {"Facebook", [&] { links.Facebook(); }, "https://www.facebook.com/nolvary", {"facebook"}},
        {"Twitter", [&] { links.Twitter(); }, "https://twitter.com/nolvary", {"twitter"}},
        {"Site", [&] { links.Site(); }, "http://www.nolvary.com", {}},
        {"TermsConditions",
         [&] { links.TermsConditions(); },
         "https://www.nolvary.com/TermsConditions.html",
         {}},
        {"PrivacyPolicy",
         [&] { links.PrivacyPolicy(); },
         "https://www.nolvary.com/PrivacyPolicy.html",
         {}},
        {"OpenLink",
         [&] { links.OpenLink("https://example.com/promo?id=a.b&x=1"); },
         "https://example.com/promo?id=a.b&x=1",
         {}},
    };
    // Counts the addresses expected so far. The record keeps the lines of earlier rows, so the
    // third row, Link_iOS, waits for three lines and compares the last one.
    std::size_t opened = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the events of an earlier row, such as "more games", would be counted
        // against the rows after it.
        fired.clear();
        c.call();
        const auto lines = opener.Opened(++opened);
        // A wrong count stops the test, because every later row would then compare the wrong line.
        ASSERT_EQ(lines.size(), opened);
        EXPECT_EQ(lines.back(), c.opened);
        EXPECT_EQ(fired, c.fired);
    }
}

TEST_F(LinksTest, RateItWithoutAnIdIsRefusedByTheOpenerAndPlayGoesOn) {
    Load(LinksScene());
    LinksManager& links = Manager();
    // Cleared after Load, since loading is what fills the field from the configuration.
    links.idGame_android.clear();
    wk::Log::Capture log;
    links.RateIt();
    // "market://details?id=" names no app: the opener says so and starts nothing.
    EXPECT_TRUE(log.Contains("OpenAddress refused: store address id is not a package name"));
    // That nothing was opened cannot be waited for, so a second operation known to open a page is
    // called. Its address must then be the only line in the record.
    links.Site();
    EXPECT_EQ(opener.Opened(1), std::vector<std::string>{"http://www.nolvary.com"});
}

TEST_F(LinksTest, ASecondManagerWithMoreGamesChangesTheFirstOnesSite) {
    Load(LinksScene("https://games.example/all"));
    LinksManager& first = Manager("Links");
    LinksManager& second = Manager("Links2");
    // The manager loaded first stays the shared instance, and the second one's moreGames value
    // ends up in the first one's urlSite.
    EXPECT_EQ(LinksManager::instance.get(), &first);
    EXPECT_EQ(first.urlSite, "https://games.example/all");
    // Every manager opens what the first one holds.
    second.idGame_iOS = "999";
    // The 999 set on the second manager has no effect: the address still carries 1234567890, the
    // id held by the first.
    second.Link_iOS();
    second.Site();
    const auto lines = opener.Opened(2);
    ASSERT_EQ(lines.size(), 2u);
    // Two openings started back to back may be recorded in either order, so each address is
    // searched for instead of compared by position.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "https://apps.apple.com/app/id1234567890"),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "https://games.example/all"), lines.end());
}

TEST_F(LinksTest, TheSettingsFileFillsTheAddresses) {
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // configuration is read below.
    std::ofstream(dir / "user.json")
        << R"({"links": {"urlFacebook": "https://social.example/us", "publisherHost": "p.example"}})";
    wk::Services::Of(engine).SetConfig(wk::ServiceConfig::Load(
        wk::paths::Assets() / "config" / "services.json", dir / "user.json"));
    engine.LoadSceneFromJson("Main", LinksScene(), "Main.json", wk::LoadMode::Single);
    Manager().Facebook();
    ASSERT_EQ(opener.Opened(1).back(), "https://social.example/us");
    Manager().PrivacyPolicy();
    EXPECT_EQ(opener.Opened(2).back(), "https://p.example/PrivacyPolicy.html");
}

// The shipped main scene: every link button of the screens opens its page.
class LinkButtons : public screentest::MainSceneTest {};

TEST_F(LinkButtons, EveryLinkButtonOpensItsPage) {
    // Made before the game run, so the environment variable already points at the script when the
    // first button is pressed.
    RecordingOpener recording(dir.Path());
    screentest::GameRun run(PrefsFile());
    const std::string store =
        "https://play.google.com/store/apps/details?id=com.nolvary.wakeupcall";
    const std::string more = "https://play.google.com/store/apps/developer?id=Nolvary%20Games";
    const std::string facebook = "https://www.facebook.com/nolvary";
    const std::string privacy = "https://www.nolvary.com/PrivacyPolicy.html";
    // The rows share one run and are order dependent: a row with an empty screen relies on what
    // the launch or the rows before it left showing.
    const struct {
        const char* screen;  // shown first, "" when it is up already
        const char* button;
        std::string opened;
    } presses[] = {
        {"", "GDPRMenu/BT_Terms", "https://www.nolvary.com/TermsConditions.html"},
        {"", "GDPRMenu/BT_Privacy", privacy},
        {"", "MainMenu/BT_Facebook", facebook},
        {"", "MainMenu/BT_MoreGames", more},
        {"settingsMenu", "SettingsMenu/BT_Privacy", privacy},
        {"rateMenu", "RateMenu/BT_OK", store},
        {"stageMenu", "StageMenu/BT_MoreGames", more},
        {"stageMenu", "StageMenu/BT_Facebook", facebook},
    };
    std::size_t opened = 0;
    for (const auto& p : presses) {
        SCOPED_TRACE(p.button);
        // Copied into a std::string so that the comparisons below look at the text and not at
        // pointers.
        const std::string screen = p.screen;
        if (screen == "settingsMenu") run.Menus().settingsMenu->Show();
        if (screen == "rateMenu") run.Menus().rateMenu->Show();
        if (screen == "stageMenu") run.Menus().stageMenu->Show();
        // Half a second of frames lets a menu that was just shown settle before its button is
        // pressed.
        run.engine.RunFor(0.5);
        ASSERT_TRUE(run.Press(p.button));
        const auto lines = recording.Opened(++opened);
        ASSERT_EQ(lines.size(), opened);
        EXPECT_EQ(lines.back(), p.opened);
    }
}

}  // namespace
