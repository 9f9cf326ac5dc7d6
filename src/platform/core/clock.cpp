/*
 * Converts calendar dates to and from a count of seconds since 1970, and reads the system's
 * clocks. Date arithmetic goes through that count: ToSeconds builds it from DaysFromCivil, and
 * FromSeconds splits it again with CivilFromDays. No time zone enters the arithmetic; only WallNow
 * applies one, through localtime_r.
 */
#include "platform/core/clock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace wk {
namespace {
// Howard Hinnant's civil-calendar conversions: exact for every Gregorian date.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so the leap day comes last and January and February belong to
    // the year before. 1970-01-01 becomes year 1969: era 4, year 369 of it, day 306, in all 719468
    // days, so the result is 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March: 10 is January, which becomes month 1 and moves the year on by
    // one below.
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

int DaysInMonth(int y, int m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : kDays[m - 1];
}
}  // namespace

std::string DateTime::ToText() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute,
                  second);
    return buf;
}

std::optional<DateTime> DateTime::Parse(const std::string& text) {
    DateTime d;
    int consumed = 0;
    // %n stores how many characters were read; requiring the full length refuses trailing text.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &d.year, &d.month, &d.day, &d.hour,
                    &d.minute, &d.second, &consumed) != 6 ||
        consumed != static_cast<int>(text.size()))
        return std::nullopt;
    // The month must be tested before DaysInMonth, which indexes a twelve-entry table with it.
    if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > DaysInMonth(d.year, d.month) ||
        d.hour < 0 || d.hour > 23 || d.minute < 0 || d.minute > 59 || d.second < 0 || d.second > 59)
        return std::nullopt;
    return d;
}

std::int64_t DateTime::ToSeconds() const {
    return DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
           hour * 3600 + minute * 60 + second;
}

DateTime DateTime::FromSeconds(std::int64_t s) {
    // Rounds down, so rest stays within 0 to 86399: -1 gives day -1 and rest 86399, which is
    // 1969-12-31 23:59:59.
    std::int64_t days = s >= 0 ? s / 86400 : -((-s + 86399) / 86400);
    std::int64_t rest = s - days * 86400;
    DateTime d;
    CivilFromDays(days, d.year, d.month, d.day);
    d.hour = static_cast<int>(rest / 3600);
    d.minute = static_cast<int>(rest % 3600 / 60);
    d.second = static_cast<int>(rest % 60);
    return d;
}

DateTime DateTime::AddSeconds(double seconds) const {
    // Part seconds round down: 1.9 adds 1, and -0.5 adds -1.
    return FromSeconds(ToSeconds() + static_cast<std::int64_t>(std::floor(seconds)));
}

SystemClock::SystemClock()
    : startNanos_(std::chrono::steady_clock::now().time_since_epoch().count()) {}

double SystemClock::Now() const {
    // The tick count is taken as nanoseconds. The steady clock does not jump when the system time
    // is set.
    auto ns = std::chrono::steady_clock::now().time_since_epoch().count() - startNanos_;
    return static_cast<double>(ns) * 1e-9;
}

DateTime SystemClock::WallNow() const {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

}  // namespace wk
