#pragma once
// A tap script: taps at game times on named objects or at world points.
//   "1.5:Ice 2;3.0:Fan;4.2:1.5,-0.5"
#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.h"

struct ScriptTap {
    double time = 0;
    std::string target;  // object name or path; empty for a world point
    bool atPoint = false;
    wk::Vec2 point;
};

struct TapScript {
    std::vector<ScriptTap> taps;  // in time order

    // Null and a message on bad text.
    static std::optional<TapScript> Parse(const std::string& text, std::string& error);
    std::string ToText() const;
};
