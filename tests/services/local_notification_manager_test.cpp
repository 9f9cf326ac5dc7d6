// Reminders: one per entry scheduled when the app goes to the background, counted from then,
// cancelled when it comes back; kept across a restart and shown once when due.
#include "services/local_notification_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/prefab.h"
#include "platform/prefs/prefs.h"
#include "platform/sdk/notifications.h"
#include "platform/sdk/services.h"
#include "support/temp_dir.h"

namespace {

using wk::LocalNotifications;

// Checks when reminders are put on the schedule, how long they wait and when they disappear. Run
// builds an engine whose schedule file lies in the test's directory, and pausing or resuming that
// engine stands for minimising the game and coming back. Delays turns the schedule into seconds
// from the engine's own wall clock, so the tests compare plain numbers. Since the file outlives
// the engine, a second Run in the same test acts as a restart of the game.
class RemindersTest : public ::testing::Test {
  protected:
    // A run of the game on the test's schedule file with the given manager settings.
    std::unique_ptr<wk::Engine> Run(const nlohmann::json& manager) {
        // The caller owns the engine, and destroying it ends this run of the game.
        auto engine = std::make_unique<wk::Engine>();
        wk::Services::Of(*engine).SetConfig(wk::ServiceConfig::Load(
            wk::paths::Assets() / "config" / "services.json", "/nonexistent"));
        // Opened before the scene is loaded, so the schedule of an earlier run is in place when
        // the manager starts.
        engine->Service<LocalNotifications>().Open(dir / "notifications.json");
        nlohmann::json component = manager;
        // Added to a copy, because the settings passed in are shared by the tests and hold only
        // the manager's own fields.
        component["type"] = "LocalNotificationManager";
        engine->LoadSceneFromJson(
            "Main", {{"objects", {{{"name", "Notifications"}, {"components", {component}}}}}},
            "Main.json", wk::LoadMode::Single);
        engine->RunFor(1);
        return engine;
    }
    // The delays of the waiting reminders, from now.
    static std::vector<double> Delays(wk::Engine& engine) {
        // The delays keep the order of the schedule, which the tests compare with the order of the
        // entries.
        std::vector<double> out;
        for (const auto& n : LocalNotifications::Of(engine).scheduled())
            out.push_back(n.due.SecondsSince(engine.WallNow()));
        return out;
    }

    wk::Log::Quiet quiet;
    testsupport::TempDir dir;
    // A delay is time multiplied by unit, and without a unit the time is in seconds: 2 days give
    // 172800, 1 week gives 604800, C gives 30 and 3 hours give 10800. C alone has both texts, so
    // it shows which one is used.
    const nlohmann::json entries = {
        {"notifications",
         {{{"time", 2}, {"unit", "Day"}, {"title", "A"}, {"descriptions_android", "a"}},
          {{"time", 1}, {"unit", "Week"}, {"title", "B"}, {"descriptions_android", "b"}},
          {{"time", 30}, {"title", "C"}, {"descriptions", "ios"}, {"descriptions_android", "c"}},
          {{"time", 3}, {"unit", "Hour"}, {"title", "D"}, {"descriptions_android", "d"}}}}};
};

TEST_F(RemindersTest, GoingToTheBackgroundSchedulesOneSetAndComingBackCancelsIt) {
    auto engine = Run(entries);
    EXPECT_TRUE(Delays(*engine).empty()) << "none while the game is in front";
    engine->SetAppPaused(true);
    // Exact comparison works because the clock does not move between the pause and this reading.
    ASSERT_EQ(Delays(*engine), (std::vector<double>{2 * 86400, 604800, 30, 3 * 3600}));
    const auto& list = LocalNotifications::Of(*engine).scheduled();
    EXPECT_EQ(list[2].content.title, "C");
    EXPECT_EQ(list[2].content.text, "c") << "the Android text";
    EXPECT_EQ(list[2].content.largeIcon, LocalNotifications::kAppIcon);
    EXPECT_EQ(list[2].content.smallIcon, LocalNotifications::kEventIcon);
    EXPECT_EQ(list[2].content.smallIconColor, (wk::Color{0.f, 0.6f, 1.f, 0.f}));

    engine->SetAppPaused(false);
    EXPECT_TRUE(Delays(*engine).empty());
    // Twice to the background without coming back between: still one set, counted anew.
    engine->SetAppPaused(true);
    // The clock moves without a frame. Had the old set been kept, C would now read 20 instead of
    // 30, and a second set added to it would give eight delays.
    engine->virtualClock()->Advance(10);
    // Called on the manager directly, because the engine is already paused and this stands for a
    // second pause with no return between.
    LocalNotificationManager::instance->OnApplicationPause(true);
    EXPECT_EQ(Delays(*engine), (std::vector<double>{2 * 86400, 604800, 30, 3 * 3600}));
}

TEST_F(RemindersTest, WithLocalisationNothingIsScheduled) {
    nlohmann::json settings = entries;
    // The entries are otherwise the same as those scheduled in the test above, so this flag alone
    // accounts for the empty schedule.
    settings["useLocalisation"] = true;
    auto engine = Run(settings);
    engine->SetAppPaused(true);
    EXPECT_TRUE(Delays(*engine).empty());
}

TEST_F(RemindersTest, TheScheduleOutlivesTheRunAndADueReminderIsShownOnce) {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Copied before the variable is removed, since the pointer from getenv need not stay valid
    // after that.
    const std::string oldBus = bus ? bus : "";
    unsetenv("DBUS_SESSION_BUS_ADDRESS");  // logged, not sent to the desktop of whoever runs this
    const nlohmann::json one = {
        {"notifications", {{{"time", 30}, {"title", "Wake up"}, {"descriptions_android", "now"}}}}};
    {
        // This engine is destroyed while still paused. Resuming it first would cancel the reminder
        // and leave nothing to read back.
        auto engine = Run(one);
        engine->SetAppPaused(true);  // minimised, then the game is closed
    }
    auto engine = Run(one);
    // This run has not been paused, so the one reminder can only come from the file.
    ASSERT_EQ(Delays(*engine).size(), 1u) << "read back at start";
    wk::Log::Capture log;
    const std::string line = "Reminder: Wake up: now (no session bus)";
    // With the second already spent in Run this makes 28 seconds, still short of the 30 the
    // reminder waits.
    engine->RunFor(27);
    EXPECT_FALSE(log.Contains(line));
    // The delivery thread answers in real time (the bound only guards a hang).
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Each turn moves the game clock by half a second, which brings the reminder due, and sleeps a
    // little so the delivery thread gets real time to write its line.
    while (!log.Contains(line) && std::chrono::steady_clock::now() < end) {
        engine->RunFor(0.5);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Two more minutes of game time would bring out a repeat, if a shown reminder stayed on the
    // schedule.
    engine->RunFor(120);
    EXPECT_EQ(log.Count(line), 1u);
    EXPECT_TRUE(Delays(*engine).empty());
    if (!oldBus.empty()) setenv("DBUS_SESSION_BUS_ADDRESS", oldBus.c_str(), 1);
}

TEST_F(RemindersTest, TheShippedSceneRemindsInEnglishWhenMinimised) {
    wk::Engine engine;
    wk::Services::Of(engine).SetConfig(
        wk::ServiceConfig::Load(wk::paths::Assets() / "config" / "services.json", "/nonexistent"));
    engine.Service<LocalNotifications>().Open(dir / "notifications.json");
    // Preferences go to the temporary directory as well, so the run starts from an empty file and
    // leaves the player's own alone.
    engine.prefs().Open(dir / "prefs.db");
    engine.LoadSceneFromJson("Main", wk::ReadJsonFile(wk::paths::Assets() / "scenes" / "Main.json"),
                             "Main.json", wk::LoadMode::Single);
    engine.RunFor(1);
    ASSERT_TRUE(LocalNotificationManager::instance);
    EXPECT_FALSE(LocalNotificationManager::instance->useLocalisation);
    engine.SetAppPaused(true);
    const auto& list = LocalNotifications::Of(engine).scheduled();
    // An empty schedule would pass the loop below without a single check.
    ASSERT_FALSE(list.empty());
    for (const auto& n : list) {
        EXPECT_FALSE(n.content.title.empty());
        EXPECT_FALSE(n.content.text.empty());
    }
    engine.prefs().Close();
}

}  // namespace
