#pragma once
// What a window run measures of its frames, printed at exit by --frame-stats: the work of each
// frame (from its start to the present) and the time between one present and the next. The
// first frame is counted apart: it pays for the pictures and fonts the screen first shows.
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace wk {

class FrameStats {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr double kBudgetMs = 16.7;  // a frame at 60 Hz

    // One frame: begun at `start`, presented at `presented`.
    void Add(Clock::time_point start, Clock::time_point presented);
    // Same, in milliseconds (the interval is taken from the presents).
    void AddMs(double workMs, double presentedAtMs);

    std::size_t frames() const { return work_.size(); }
    // The q-quantile (0..1) of the work, or of the intervals between presents; 0 when none.
    double WorkQuantile(double q) const;
    double IntervalQuantile(double q) const;
    double WorkMax() const;
    // Frames whose work went over the budget, the first frame not counted.
    std::size_t OverBudgetAfterFirst() const;

    // One line: "frame stats: N frames, work p50 .. ms, p99 .. ms, max .. ms (first .. ms), K
    // over 16.7 ms after the first; between presents p50 .. ms, p99 .. ms, max .. ms".
    std::string Line() const;

  private:
    std::vector<double> work_;       // ms, in frame order
    std::vector<double> intervals_;  // ms between consecutive presents
    double lastPresent_ = -1;
    Clock::time_point origin_{};
};

}  // namespace wk
