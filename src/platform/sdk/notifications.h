#pragma once
// The local-notification service's stand-in. A phone's system shows scheduled reminders even
// when the game is closed; a desktop has no such service for us, so the schedule lives in the
// data folder (notifications.json, replaced whole by a rename at every change) and this engine
// shows each reminder that falls due while the game still runs, through the desktop's
// notification service (org.freedesktop.Notifications on the session bus), or logs it where
// there is none. A reminder that fell due while the game was closed is dropped at the next start
// with a log line: nobody was there to show it, and showing it late would remind a player who is
// already playing.
//
// Delivery never waits on the frame: the D-Bus call runs on a worker thread with a short
// timeout, and what became of it is logged from the main loop.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/math.h"
#include "platform/core/subsystem.h"

namespace wk {

class Engine;
class NotificationSender;

struct NotificationContent {
    std::string title;
    std::string text;
    std::string largeIcon;  // kAppIcon or an art name
    std::string smallIcon;  // kEventIcon or an art name
    Color smallIconColor;
};

struct ScheduledNotification {
    std::int64_t id = 0;
    DateTime due;  // local wall time
    NotificationContent content;
};

class LocalNotifications final : public Subsystem {
  public:
    // The game's own icon and the service's event icon.
    static constexpr const char* kAppIcon = "app";
    static constexpr const char* kEventIcon = "event";
    // A schedule file past either is refused when read back (it is ours, but on the player's disk).
    static constexpr std::size_t kMaxFileBytes = 256u << 10;
    static constexpr std::size_t kMaxScheduled = 64;

    explicit LocalNotifications(Engine& engine);
    ~LocalNotifications() override;
    static LocalNotifications& Of(Engine& engine);

    // notifications.json in the player's data folder.
    static std::filesystem::path DefaultFile();
    // Reads the schedule back from `file` (the default file on first use otherwise). A missing
    // file is an empty schedule; a broken one is logged and replaced at the next change.
    void Open(const std::filesystem::path& file);

    // Shows `content` after `seconds` of wall time; a negative or non-finite delay is refused
    // with a log line. At most kMaxScheduled wait at once.
    void Schedule(double seconds, const NotificationContent& content);
    // Forgets every waiting reminder of the game.
    void CancelAll();
    const std::vector<ScheduledNotification>& scheduled();

    // How many reminders have been handed to the desktop (or the log) by this engine.
    int delivered() const { return delivered_; }
    // Frame step 1: reminders due are taken off the schedule and handed on; what became of the
    // earlier ones is logged.
    void PollEvents(Engine& engine) override;

  private:
    void EnsureOpen();
    void Load();
    void Save();
    void SaveFailed(const std::string& why);

    Engine& engine_;
    std::filesystem::path file_;
    bool open_ = false;
    std::vector<ScheduledNotification> scheduled_;
    std::int64_t nextId_ = 1;
    int delivered_ = 0;
    bool saveFailing_ = false;  // a run of failures logs only its first
    std::unique_ptr<NotificationSender> sender_;
};

}  // namespace wk
