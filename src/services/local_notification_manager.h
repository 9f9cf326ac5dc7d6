#pragma once
// The game's reminders: every time the app goes to the background the waiting ones are replaced
// by one per entry, counted from that moment; coming back cancels them.
//
//   {"type": "LocalNotificationManager", "useLocalisation": false,
//    "notifications": [{"time": 1, "unit": "Day", "title": "...",
//                       "descriptions": "...", "descriptions_android": "..."}]}
//
// With useLocalisation set nothing is scheduled: there is no localised text source for them.
#include <string>
#include <vector>

#include "platform/core/codec.h"
#include "platform/core/handle.h"
#include "platform/core/registry.h"

struct TimerMap {
    enum class Unit { Hour = 0, Day = 1, Week = 2, Second = 3 };

    struct TimerEntry {
        int time = 0;
        Unit unit = Unit::Second;
        std::string title;
        std::string descriptions;          // the iOS text
        std::string descriptions_android;  // the text shown here

        static void Describe(wk::FieldSet<TimerEntry>& f) {
            f.Field("time", &TimerEntry::time)
                .Field("unit", &TimerEntry::unit)
                .Field("title", &TimerEntry::title)
                .Field("descriptions", &TimerEntry::descriptions)
                .Field("descriptions_android", &TimerEntry::descriptions_android);
        }
    };

    // The entry's delay in seconds.
    static long long Seconds(const TimerEntry& entry);
};

WK_ENUM_NAMES(TimerMap::Unit, "Hour", "Day", "Week", "Second");

class LocalNotificationManager : public wk::Component {
  public:
    static inline thread_local wk::Handle<LocalNotificationManager> instance;

    bool useLocalisation = false;
    std::vector<TimerMap::TimerEntry> notifications;

    static void Describe(wk::TypeBuilder<LocalNotificationManager>& t);
    void Awake() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

    void SetNotification();
    void ScheduleNotification(double seconds, const std::string& title,
                              const std::string& description);
};
