#pragma once
// The one source of every clock: frame time, real time and the wall clock. The window build
// reads the system; headless runs and tests advance a virtual clock, so runs are repeatable.
#include <cstdint>
#include <optional>
#include <string>

namespace wk {

// A local calendar date and time, to the second. Text form "YYYY-MM-DD HH:MM:SS".
struct DateTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;

    std::string ToText() const;
    static std::optional<DateTime> Parse(const std::string& text);
    // Seconds since 1970-01-01 00:00:00 of the same (local) calendar.
    std::int64_t ToSeconds() const;
    static DateTime FromSeconds(std::int64_t seconds);
    DateTime AddSeconds(double seconds) const;
    // this − other, in seconds.
    double SecondsSince(const DateTime& other) const {
        return static_cast<double>(ToSeconds() - other.ToSeconds());
    }
    auto operator<=>(const DateTime& o) const { return ToSeconds() <=> o.ToSeconds(); }
    bool operator==(const DateTime& o) const { return ToSeconds() == o.ToSeconds(); }
};

class ClockSource {
  public:
    virtual ~ClockSource() = default;
    // Monotonic seconds since the source was made.
    virtual double Now() const = 0;
    virtual DateTime WallNow() const = 0;
    virtual bool IsVirtual() const = 0;
};

class SystemClock final : public ClockSource {
  public:
    SystemClock();
    double Now() const override;
    DateTime WallNow() const override;
    bool IsVirtual() const override { return false; }

  private:
    std::int64_t startNanos_;
};

class VirtualClock final : public ClockSource {
  public:
    explicit VirtualClock(DateTime wallStart = {2026, 1, 1, 12, 0, 0}) : wallStart_(wallStart) {}
    double Now() const override { return now_; }
    DateTime WallNow() const override { return wallStart_.AddSeconds(now_); }
    bool IsVirtual() const override { return true; }
    void Advance(double seconds) { now_ += seconds; }
    void SetWallStart(DateTime d) { wallStart_ = d; }

  private:
    double now_ = 0;
    DateTime wallStart_;
};

}  // namespace wk
