// The local-notification stand-in: the schedule on disk across restarts, broken schedule files,
// and a reminder that falls due while the game runs, shown once through a real session bus (a
// private dbus-daemon with a notification server of the test's own) or logged without one.
#include "platform/sdk/notifications.h"

#include <dbus/dbus.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/sdk/services.h"
#include "support/temp_dir.h"

// POSIX leaves it to the program to declare this. PrivateBus hands it on so that the daemon gets
// the test's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using wk::LocalNotifications;

// The colour has a fraction and an alpha of 0, so a channel that was lost or rounded on the way to
// disk and back would show.
wk::NotificationContent Content(const std::string& title, const std::string& text = "text") {
    return {title, text, LocalNotifications::kAppIcon, LocalNotifications::kEventIcon,
            wk::Color{0.f, 0.6f, 1.f, 0.f}};
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Sets an environment variable for one test; unset when `value` is empty.
class ScopedEnv {
  public:
    // Only the pointer to the name is kept, so the name must outlive the object; the tests pass
    // literals.
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        // The old value is copied, because the text getenv points to may change once the variable
        // is set again.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value.empty())
            unsetenv(name);
        else
            setenv(name, value.c_str(), 1);
    }
    // A variable that did not exist before is removed again, not left behind as an empty one.
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

class NotificationsTest : public ::testing::Test {
  protected:
    // A fresh engine (as at a new start of the game) on the test's schedule file, its wall clock
    // `laterBy` seconds after the first one's.
    std::unique_ptr<wk::Engine> Start(double laterBy = 0) {
        // The first start is at 12:00:00 on 1 January 2026; `laterBy` of 3600 gives a start at
        // 13:00:00.
        auto engine = std::make_unique<wk::Engine>(std::make_unique<wk::VirtualClock>(
            wk::DateTime{2026, 1, 1, 12, 0, 0}.AddSeconds(laterBy)));
        wk::Services::Of(*engine).SetConfig(wk::ServiceConfig::Load(
            wk::paths::Assets() / "config" / "services.json", "/nonexistent"));
        // Reads the schedule against the clock set above, which is why a later start can find
        // reminders already overdue.
        engine->Service<LocalNotifications>().Open(file);
        return engine;
    }
    // Frames until `done` (real time bounds the wait for the delivery thread; it is no timing).
    static bool FramesUntil(wk::Engine& engine, const std::function<bool()>& done) {
        // Each pass moves the game by one frame, and the short sleep gives the delivery thread
        // real time to work. The condition is asked once more at the end, so success in the last
        // pass still counts.
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (!done() && std::chrono::steady_clock::now() < end) {
            engine.Frame();
            std::this_thread::sleep_for(2ms);
        }
        return done();
    }

    wk::Log::Quiet quiet;
    testsupport::TempDir dir;
    fs::path file = dir / "notifications.json";
};

TEST_F(NotificationsTest, TheScheduleSurvivesARestartAndWhatFellDueMeanwhileIsDropped) {
    {
        auto engine = Start();
        LocalNotifications& n = LocalNotifications::Of(*engine);
        n.Schedule(30, Content("soon"));
        n.Schedule(2 * 86400, Content("later", "come back"));
        // No temporary file may be left beside the schedule once Schedule() has returned.
        EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
    }
    {
        auto engine = Start();
        const auto& list = LocalNotifications::Of(*engine).scheduled();
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[0].due, (wk::DateTime{2026, 1, 1, 12, 0, 30}));
        // Two days of 86400 seconds after noon on 1 January.
        EXPECT_EQ(list[1].due, (wk::DateTime{2026, 1, 3, 12, 0, 0}));
        EXPECT_EQ(list[1].content.title, "later");
        EXPECT_EQ(list[1].content.text, "come back");
        EXPECT_EQ(list[1].content.smallIconColor, (wk::Color{0.f, 0.6f, 1.f, 0.f}));
    }
    {
        // An hour on: the first fell due while the game was closed.
        wk::Log::Capture log;
        auto engine = Start(3600);
        const auto& list = LocalNotifications::Of(*engine).scheduled();
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].content.title, "later");
        EXPECT_TRUE(
            log.Contains("notifications: the reminder \"soon\" fell due at "
                         "2026-01-01 12:00:30 while the game was closed; dropped"));
        engine->RunFor(1);
        EXPECT_EQ(LocalNotifications::Of(*engine).delivered(), 0) << "never shown late";
        LocalNotifications::Of(*engine).CancelAll();
    }
    // The clock is back at 12:00:00, before either reminder was due. An empty list can therefore
    // not come from dropping overdue ones; the file itself must have been emptied.
    auto engine = Start();
    EXPECT_TRUE(LocalNotifications::Of(*engine).scheduled().empty()) << "the cancel was kept";
}

TEST_F(NotificationsTest, ABrokenScheduleFileStartsEmptyAndSaysWhere) {
    // Due the day after the engine starts, so this entry is kept wherever the cases place it.
    const std::string good =
        R"({"id": 1, "due": "2026-01-02 00:00:00", "title": "ok", "text": "t", "largeIcon": "app",
            "smallIcon": "event", "smallIconColor": [0, 0.6, 1, 0]})";
    // `line` is the message after the file's path, and `kept` the number of entries that survive.
    // Damage to the file as a whole loses everything, damage to one entry only that entry, which
    // is named by its place in the list.
    const struct {
        std::string content, line;
        std::size_t kept;
    } cases[] = {
        {"{not json", ": not a schedule of reminders; starting with no reminders", 0},
        {R"({"reminders": 5})", ": not a schedule of reminders; starting with no reminders", 0},
        {std::string(300 * 1024, ' '), ": larger than 256 KiB; starting with no reminders", 0},
        {R"({"reminders": [)" + good + R"(, {"id": "x"}]})",
         ": /reminders/1: id is not an integer; dropped", 1},
        {R"({"reminders": [{"id": 2, "due": "soon"}]})",
         ": /reminders/0: due is not a date and time; dropped", 0},
        {R"({"reminders": [)" + good + R"(, )" +
             std::regex_replace(good, std::regex("0\\.6"), "9") + "]}",
         ": /reminders/1: smallIconColor is not four numbers from 0 to 1; dropped", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.content;
        wk::Log::Capture log;
        auto engine = Start();
        EXPECT_EQ(LocalNotifications::Of(*engine).scheduled().size(), c.kept);
        EXPECT_TRUE(log.Contains("notifications: " + file.string() + c.line));
        // Scheduling replaces what could not be read.
        LocalNotifications::Of(*engine).Schedule(10, Content("fresh"));
        // Read from disk and not from the engine: the entries that were kept plus the new one,
        // with the broken ones gone.
        EXPECT_EQ(nlohmann::json::parse(ReadAll(file))["reminders"].size(), c.kept + 1);
    }
}

TEST_F(NotificationsTest, BadDelaysAreRefused) {
    auto engine = Start();
    LocalNotifications& n = LocalNotifications::Of(*engine);
    wk::Log::Capture log;
    // A time in the past, no number at all, and a delay far beyond any calendar. Each is refused
    // with one message and nothing is scheduled.
    for (double bad : {-1.0, std::nan(""), 1e300}) n.Schedule(bad, Content("x"));
    EXPECT_TRUE(n.scheduled().empty());
    EXPECT_EQ(log.Lines().size(), 3u);
    // The three calls beyond the limit must leave the list at its maximum size.
    for (std::size_t i = 0; i < LocalNotifications::kMaxScheduled + 3; ++i)
        n.Schedule(60, Content("x"));
    EXPECT_EQ(n.scheduled().size(), LocalNotifications::kMaxScheduled);
}

TEST_F(NotificationsTest, ADueReminderWithoutASessionBusIsLoggedExactlyOnce) {
    // The empty value removes the variable. Declared before the engine, so the engine is destroyed
    // before the old value is put back.
    ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", "");
    auto engine = Start();
    LocalNotifications& n = LocalNotifications::Of(*engine);
    n.Schedule(5, Content("Wake up!", "The monster is asleep"));
    wk::Log::Capture log;
    const std::string line = "Reminder: Wake up!: The monster is asleep (no session bus)";
    // Half a second short of the due time, so nothing may be delivered yet.
    engine->RunFor(4.5);
    EXPECT_EQ(n.delivered(), 0);
    ASSERT_TRUE(FramesUntil(*engine, [&] { return log.Contains(line); }));
    // Another minute of game time, in which a reminder that was not taken off the list would be
    // shown again.
    engine->RunFor(60);
    EXPECT_EQ(log.Count(line), 1u);
    EXPECT_EQ(n.delivered(), 1);
    EXPECT_TRUE(n.scheduled().empty());
    EXPECT_TRUE(nlohmann::json::parse(ReadAll(file))["reminders"].empty()) << "off the disk too";
}

// A private session bus and, once asked, a notification server on it that records every Notify.
class PrivateBus {
  public:
    // Writes the configuration, starts the daemon and waits for its socket. Failure is not
    // reported here; callers ask running().
    explicit PrivateBus(const fs::path& dir) {
        const fs::path config = dir / "bus.conf";
        const fs::path socket = dir / "bus";
        address_ = "unix:path=" + socket.string();
        // The stream closes at the end of this statement, so the daemon finds a complete file. The
        // policy lets any client own any name, which Serve() needs for the notification service.
        std::ofstream(config) << "<busconfig><type>session</type><listen>" << address_
                              << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                 "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                 "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
                                 "</busconfig>\n";
        const std::string configArg = "--config-file=" + config.string();
        // With --nofork the daemon stays the very process that was started, so `daemon_` is the
        // right one to stop and wait for. The list points into `configArg`, which must live until
        // the spawn is done.
        std::vector<char*> argv = {const_cast<char*>("dbus-daemon"), const_cast<char*>("--nofork"),
                                   const_cast<char*>(configArg.c_str()), nullptr};
        if (posix_spawnp(&daemon_, "dbus-daemon", nullptr, nullptr, argv.data(), environ) != 0) {
            daemon_ = -1;
            return;
        }
        const auto end = std::chrono::steady_clock::now() + 20s;
        // The socket file is taken as the sign that the daemon is up. If it does not appear within
        // 20 seconds, running() stays false and the test is skipped.
        while (!fs::exists(socket) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(5ms);
    }
    // The order matters: the server thread is stopped and joined while the bus still runs, and
    // only then is the daemon ended. waitpid collects it so that no zombie process is left.
    ~PrivateBus() {
        stop_ = true;
        if (server_.joinable()) server_.join();
        if (daemon_ > 0) {
            kill(daemon_, SIGTERM);
            waitpid(daemon_, nullptr, 0);
        }
    }
    // The 10 characters cut off are "unix:path=", which leaves the path of the socket.
    bool running() const { return daemon_ > 0 && fs::exists(address_.substr(10)); }
    const std::string& address() const { return address_; }

    struct Call {
        std::string app, icon, summary, body;
    };
    // Returns once the service name is taken, so a reminder sent afterwards finds the server.
    // Serve() sets `ready_` on failure too, which spares the full wait.
    void StartServer() {
        server_ = std::thread([this] { Serve(); });
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (!ready_ && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(5ms);
    }
    // Returns a copy made under the lock, as the server thread may add a call at any moment.
    std::vector<Call> calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }

  private:
    void Serve() {
        DBusError err;
        dbus_error_init(&err);
        // A private connection is not shared with other D-Bus users in this process, so this
        // thread can read and close it without disturbing them.
        DBusConnection* c = dbus_connection_open_private(address_.c_str(), &err);
        // The steps build on each other: a client must register with the bus before it can ask for
        // a name. The flag makes the request fail at once if the name is taken, where it would
        // otherwise queue for it.
        if (!c || !dbus_bus_register(c, &err) ||
            dbus_bus_request_name(c, "org.freedesktop.Notifications", DBUS_NAME_FLAG_DO_NOT_QUEUE,
                                  &err) != DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
            // When the name belongs to someone else, the call reports that by its result and not
            // through `err`, hence the fallback text.
            ADD_FAILURE() << "notification server: " << (err.message ? err.message : "no name");
            dbus_error_free(&err);
            ready_ = true;
            return;
        }
        ready_ = true;
        dbus_uint32_t nextId = 1;
        while (!stop_) {
            // Waits at most 20 ms for traffic, so `stop_` is noticed soon even on a silent bus.
            dbus_connection_read_write(c, 20);
            // One read can bring in several messages, so the queue is emptied before the next
            // wait. Other messages, such as the bus's own signals, are just released.
            while (DBusMessage* m = dbus_connection_pop_message(c)) {
                if (dbus_message_is_method_call(m, "org.freedesktop.Notifications", "Notify")) {
                    const char *app = "", *icon = "", *summary = "", *body = "";
                    dbus_uint32_t replaces = 0;
                    // Arguments are fetched by position, so `replaces` has to be read to get at
                    // the icon behind it. The arguments after the body are not asked for.
                    dbus_message_get_args(m, &err, DBUS_TYPE_STRING, &app, DBUS_TYPE_UINT32,
                                          &replaces, DBUS_TYPE_STRING, &icon, DBUS_TYPE_STRING,
                                          &summary, DBUS_TYPE_STRING, &body, DBUS_TYPE_INVALID);
                    dbus_error_free(&err);
                    {
                        std::lock_guard lock(mutex_);
                        // The pointers lead into the message, so the texts are copied into strings
                        // before the message is released below.
                        calls_.push_back({app, icon, summary, body});
                    }
                    // Notify is a call with an answer, a number for the notification. Without the
                    // reply a caller that waits for it would run into its timeout.
                    DBusMessage* reply = dbus_message_new_method_return(m);
                    dbus_uint32_t id = nextId++;
                    dbus_message_append_args(reply, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
                    dbus_connection_send(c, reply, nullptr);
                    dbus_connection_flush(c);
                    dbus_message_unref(reply);
                }
                dbus_message_unref(m);
            }
        }
        // A private connection has to be closed by its owner before the last reference is dropped.
        dbus_connection_close(c);
        dbus_connection_unref(c);
    }

    pid_t daemon_ = -1;
    std::string address_;
    std::thread server_;
    // Each flag is set on one thread and read on the other, so both are atomic; `calls_` is
    // guarded by `mutex_`.
    std::atomic<bool> ready_{false}, stop_{false};
    std::mutex mutex_;
    std::vector<Call> calls_;
};

TEST_F(NotificationsTest, ADueReminderIsShownOnceByTheDesktopServiceOnTheSessionBus) {
    // Declared first and so destroyed last: the engine is gone before the bus it talks to is shut
    // down.
    PrivateBus bus(dir.Path());
    if (!bus.running()) GTEST_SKIP() << "dbus-daemon is not available (Debian package dbus-daemon)";
    ScopedEnv useBus("DBUS_SESSION_BUS_ADDRESS", bus.address());
    auto engine = Start();
    LocalNotifications& n = LocalNotifications::Of(*engine);
    wk::Log::Capture log;

    // No notification service on the bus yet: logged instead.
    n.Schedule(1, Content("Nobody", "listens"));
    const std::string logged = "Reminder: Nobody: listens (no notification service)";
    ASSERT_TRUE(FramesUntil(*engine, [&] { return log.Contains(logged); }));

    bus.StartServer();
    n.Schedule(3, Content("Wake up!", "The monster is asleep"));
    // One second before the due time. The earlier reminder, already logged, must not reach the new
    // server either.
    engine->RunFor(2);
    EXPECT_TRUE(bus.calls().empty());
    const std::string shown = "Reminder shown on the desktop: Wake up!";
    ASSERT_TRUE(FramesUntil(*engine, [&] { return log.Contains(shown); }));
    // Half a minute more of game time, so that a second delivery would show in the counts below.
    engine->RunFor(30);
    const auto calls = bus.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].app, "Wake-Up Call");
    EXPECT_EQ(calls[0].summary, "Wake up!");
    EXPECT_EQ(calls[0].body, "The monster is asleep");
    // rfind with position 0 tests only the beginning: the icon must be a file URL with an absolute
    // path.
    EXPECT_EQ(calls[0].icon.rfind("file:///", 0), 0u) << calls[0].icon;
    EXPECT_NE(calls[0].icon.find("alarmy.svg"), std::string::npos) << calls[0].icon;
    EXPECT_EQ(log.Count(shown), 1u);
    EXPECT_EQ(log.Count(logged), 1u);
}

}  // namespace
