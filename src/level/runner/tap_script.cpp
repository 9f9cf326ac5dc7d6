/*
 * Turns script text into a time-ordered list of taps and writes such lists back as text. Parse
 * cuts the text at semicolons, splits each entry at its first colon, then tests the target in a
 * fixed order: interface press, world point, object name. The first bad entry ends the parse with
 * a message and no script.
 */
#include "level/runner/tap_script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Strips spaces and tabs only, so a newline stays in the text. A string of nothing but blanks
// gives an empty one.
std::string Trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t");
    auto e = s.find_last_not_of(" \t");
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// The whole text is a number ("inf" and "nan" included: callers say what is wrong with them).
bool ParseNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    // from_chars takes no leading blank or plus sign, and it stops at the first character that
    // does not fit. The later test of p against end is what refuses "1.5s".
    auto [p, ec] = std::from_chars(s.data(), end, out);
    // On overflow or underflow from_chars leaves `out` unchanged, so strtod supplies the value:
    // "1e999" becomes infinity, which the callers' range tests then refuse.
    if (ec == std::errc::result_out_of_range && p == end) {
        out = std::strtod(s.c_str(), nullptr);  // ±HUGE_VAL or about 0: a number all the same
        return true;
    }
    return ec == std::errc() && p == end;
}

// %g keeps six significant digits: 3600 stays "3600", but 1234.567 becomes "1234.57".
std::string FormatNumber(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

}  // namespace

std::optional<TapScript> TapScript::Parse(const std::string& text, std::string& error) {
    TapScript script;
    std::size_t start = 0;
    int index = 0;
    while (start <= text.size()) {
        auto semi = text.find(';', start);
        std::string entry =
            Trim(text.substr(start, semi == std::string::npos ? semi : semi - start));
        // One past the size ends the loop after the last entry. A start equal to the size still
        // gets a pass, which yields an empty entry after a trailing semicolon.
        start = semi == std::string::npos ? text.size() + 1 : semi + 1;
        ++index;
        // Blank entries are skipped but already counted: in "1:A;;2:B" the tap on B is number 3.
        if (entry.empty()) continue;
        auto colon = entry.find(':');
        if (colon == std::string::npos) {
            error = "tap " + std::to_string(index) + " \"" + entry + "\": expected TIME:TARGET";
            return std::nullopt;
        }
        ScriptTap tap;
        tap.entry = index;
        std::string time = Trim(entry.substr(0, colon));
        std::string target = Trim(entry.substr(colon + 1));
        const std::string where = "tap " + std::to_string(index) + ": ";
        // The isfinite test is needed for nan, which passes both the "< 0" and the upper limit
        // test.
        if (!ParseNumber(time, tap.time) || !std::isfinite(tap.time) || tap.time < 0) {
            error = where + "\"" + time + "\" is not a time in seconds";
            return std::nullopt;
        }
        if (tap.time > kMaxRunSeconds) {
            error = where + "time " + time + " is after the longest run (" +
                    FormatNumber(kMaxRunSeconds) + " s)";
            return std::nullopt;
        }
        if (target.empty()) {
            error = where + "no target";
            return std::nullopt;
        }
        if (target.rfind("ui:", 0) == 0) {
            std::string path = Trim(target.substr(3));
            // The first slash ends the scene name: "ui:Main/Canvas/BT_Play" gives scene "Main" and
            // target "Canvas/BT_Play". Either half being empty is an error.
            auto slash = path.find('/');
            if (slash == std::string::npos || slash == 0 || slash + 1 == path.size()) {
                error = where + "\"" + target +
                        "\": expected ui:SCENE/PATH, e.g. ui:Main/Canvas/MainMenu/BT_Play";
                return std::nullopt;
            }
            tap.ui = true;
            tap.scene = path.substr(0, slash);
            tap.target = path.substr(slash + 1);
            script.taps.push_back(tap);
            continue;
        }
        // "x,y" is a world point when both halves are numbers; anything else names an object.
        auto comma = target.find(',');
        double x = 0, y = 0;
        if (comma != std::string::npos && ParseNumber(Trim(target.substr(0, comma)), x) &&
            ParseNumber(Trim(target.substr(comma + 1)), y)) {
            // !(a <= b) also catches nan.
            if (!(std::abs(x) <= kMaxTapCoordinate) || !(std::abs(y) <= kMaxTapCoordinate)) {
                error = where + "point " + target + " is outside the world (coordinates within " +
                        FormatNumber(kMaxTapCoordinate) + " of the origin)";
                return std::nullopt;
            }
            tap.atPoint = true;
            tap.point = {static_cast<float>(x), static_cast<float>(y)};
        } else {
            tap.target = target;
        }
        script.taps.push_back(tap);
    }
    // Stable, so taps with equal times keep their order in the text. `entry` still holds the place
    // in the text, so messages stay right after sorting.
    std::stable_sort(script.taps.begin(), script.taps.end(),
                     [](const ScriptTap& a, const ScriptTap& b) { return a.time < b.time; });
    return script;
}

std::string ScriptTap::ToText() const {
    std::string out = FormatNumber(time) + ":";
    if (ui) return out + "ui:" + scene + "/" + target;
    return out + (atPoint ? FormatNumber(point.x) + "," + FormatNumber(point.y) : target);
}

std::string ScriptTap::Describe() const {
    return std::string(ui ? "ui press " : "tap ") + std::to_string(entry) + " (" + ToText() + ")";
}

bool TapScript::HasPresses() const {
    return std::any_of(taps.begin(), taps.end(), [](const ScriptTap& t) { return t.ui; });
}

// Entries come out in time order without the blank ones, so the result can differ from the parsed
// text.
std::string TapScript::ToText() const {
    std::string out;
    for (const auto& t : taps) out += (out.empty() ? "" : ";") + t.ToText();
    return out;
}
