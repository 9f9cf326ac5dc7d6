#pragma once
// A tap script: taps at game times on named objects or at world points.
//   "1.5:Ice 2;3.0:Fan;4.2:1.5,-0.5"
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
    std::string target;  // object name or path; empty for a world point
    bool atPoint = false;
    wk::Vec2 point;
};

struct TapScript {
    std::vector<ScriptTap> taps;  // in time order

    // Null and a message on bad text, times outside 0..kMaxRunSeconds and points outside
    // ±kMaxTapCoordinate included.
    static std::optional<TapScript> Parse(const std::string& text, std::string& error);
    std::string ToText() const;
};
