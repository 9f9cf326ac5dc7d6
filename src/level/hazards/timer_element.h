#pragma once
// One entry of a spike's or electric barrier's looping schedule: switch on or off, then hold
// that state for `time` seconds of game time.
//
//   "timers": [{"timerType": "On", "time": 2}, {"timerType": "Off", "time": 1}]
#include "platform/core/codec.h"

struct TimerElementMap {
    enum class Type { On = 0, Off = 1 };

    struct TimerElementEntry {
        Type timerType = Type::On;
        float time = 0;

        static void Describe(wk::FieldSet<TimerElementEntry>& f) {
            f.Field("timerType", &TimerElementEntry::timerType)
                .Field("time", &TimerElementEntry::time);
        }
    };
};

WK_ENUM_NAMES(TimerElementMap::Type, "On", "Off");
