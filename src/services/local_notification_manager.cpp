/*
 * Turns the configured reminder entries into platform notifications when the app is paused.
 * OnApplicationPause cancels what is waiting, then lets SetNotification convert each entry's time
 * with TimerMap::Seconds and pass it to ScheduleNotification. Awake touches the notification
 * service early and publishes the instance handle, which OnDestroy withdraws.
 */
#include "services/local_notification_manager.h"

#include "platform/core/engine.h"
#include "platform/sdk/notifications.h"

// Multiplies the entry's count by the length of its unit, in long long: 2 with Unit::Day gives 2 *
// 86400 = 172800, and 4000 weeks, 2419200000, would not fit a 32-bit int.
long long TimerMap::Seconds(const TimerEntry& entry) {
    long long per = 1;
    switch (entry.unit) {
        case Unit::Hour:
            per = 3600;
            break;
        case Unit::Day:
            per = 86400;
            break;
        case Unit::Week:
            per = 604800;
            break;
        case Unit::Second:
            per = 1;
            break;
    }
    return static_cast<long long>(entry.time) * per;
}

void LocalNotificationManager::Describe(wk::TypeBuilder<LocalNotificationManager>& t) {
    t.Setting("useLocalisation", &LocalNotificationManager::useLocalisation)
        .Setting("notifications", &LocalNotificationManager::notifications)
        .Op("SetNotification", &LocalNotificationManager::SetNotification);
}

void LocalNotificationManager::Awake() {
    instance = wk::Handle<LocalNotificationManager>(this);
    // Reads back a schedule left by an earlier run, so its reminders are watched from the start.
    wk::LocalNotifications::Of(engine());
}

void LocalNotificationManager::OnDestroy() {
    // Only the registered manager withdraws the handle; if a later Awake has replaced it, the
    // newer one stays registered.
    if (instance.get() == this) instance = nullptr;
}

void LocalNotificationManager::OnApplicationPause(bool paused) {
    // Runs on pausing as well as on return, so two pauses in a row do not stack duplicate
    // reminders.
    wk::LocalNotifications::Of(engine()).CancelAll();
    if (paused) SetNotification();
}

void LocalNotificationManager::SetNotification() {
    for (const TimerMap::TimerEntry& entry : notifications) {
        const double seconds = static_cast<double>(TimerMap::Seconds(entry));
        if (!useLocalisation)
            ScheduleNotification(seconds, entry.title, entry.descriptions_android);
    }
}

void LocalNotificationManager::ScheduleNotification(double seconds, const std::string& title,
                                                    const std::string& description) {
    wk::LocalNotifications::Of(engine()).Schedule(
        seconds, {title, description, wk::LocalNotifications::kAppIcon,
                  wk::LocalNotifications::kEventIcon, wk::Color{0.f, 0.6f, 1.f, 0.f}});
}

WK_COMPONENT(LocalNotificationManager)
