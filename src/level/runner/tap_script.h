#pragma once
// A tap script: taps at game times on named objects or at world points, and presses of interface
// buttons by scene and object path.
//   "1.5:Ice 2;3.0:Fan;4.2:1.5,-0.5;2.0:ui:Main/Canvas/MainMenu/BT_Play"
//
// The two kinds run on different clocks, because game time stops on the pause and win screens
// while their buttons must still be pressed:
//   TIME:ui:SCENE/PATH  real seconds (virtual in headless runs) since the run began;
//   TIME:OBJECT, TIME:X,Y  game seconds since the level scene now loaded started (a level
//                       loaded again, or the next one, starts the count again).
// Each kind is played in its own time order.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.h"

// The longest run a command plays, and so the latest a tap can be.
constexpr double kMaxRunSeconds = 3600;
// No level reaches further than this from its origin; a float still keeps millimetres there.
constexpr double kMaxTapCoordinate = 10000;

struct ScriptTap {
    double time = 0;
    std::string target;  // object name or path; for a press, the object path in `scene`
    bool atPoint = false;
    wk::Vec2 point;
    bool ui = false;  // a button press
    std::string scene = {};
    int entry = 0;  // place in the script text, from 1, for messages

    std::string ToText() const;
    // "tap 3 (2:Ice)" or "ui press 3 (2:ui:Main/Canvas/X)": how messages name it.
    std::string Describe() const;
};

struct TapScript {
    std::vector<ScriptTap> taps;  // in time order

    // Null and a message on bad text, times outside 0..kMaxRunSeconds and points outside
    // ±kMaxTapCoordinate included.
    static std::optional<TapScript> Parse(const std::string& text, std::string& error);
    std::string ToText() const;
    bool HasPresses() const;
};
