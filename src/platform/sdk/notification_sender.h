#pragma once
// Hands notifications to the desktop's notification service over the session bus, on a worker
// thread of its own, so no frame waits on D-Bus. Where there is no session bus
// ($DBUS_SESSION_BUS_ADDRESS unset: nothing is auto-launched) or no notification service on it,
// the notification goes to the debug log instead. Outcomes are collected as log lines for the
// main loop to write (Take), so they land in the right engine's captures.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace wk {

struct DesktopNotification {
    std::string appName;
    std::string iconPath;  // the game's icon file, "" for none
    std::string title;
    std::string text;
};

class NotificationSender {
  public:
    // A call to the bus gives up after this long.
    static constexpr int kCallTimeoutMs = 1000;

    NotificationSender();
    ~NotificationSender();  // waits for the call in progress, at most about kCallTimeoutMs
    NotificationSender(const NotificationSender&) = delete;
    NotificationSender& operator=(const NotificationSender&) = delete;

    void Send(DesktopNotification n);
    // The outcome lines since the last call, in order.
    std::vector<std::string> Take();

  private:
    void Run();
    std::string Deliver(const DesktopNotification& n);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<DesktopNotification> queue_;
    std::vector<std::string> outcomes_;
    bool stopping_ = false;
    void* connection_ = nullptr;  // the worker's DBusConnection, kept between calls
    std::string connectedTo_;
    std::thread worker_;  // last: starts once the rest is in place
};

}  // namespace wk
