/*
 * Keeps every frame's timings in memory and works out the figures only when asked. Add turns clock
 * readings into milliseconds for AddMs, which also derives the gap since the previous present.
 * Quantiles and maxima read those two lists, and Line puts them into text.
 */
#include "platform/render/frame_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace wk {
namespace {
// Takes a copy because nth_element reorders it, while work_ must stay in frame order for the first
// frame to be told apart.
double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    // Nearest rank: the smallest value with at least q of the samples at or below it.
    std::size_t rank = static_cast<std::size_t>(std::max(1.0, std::ceil(q * v.size())));
    // With 10 samples, q 0.5 gives rank 5 (index 4) and 0.99 gives rank 10, the largest; the cap
    // covers a q above 1.
    rank = std::min(rank, v.size());
    std::nth_element(v.begin(), v.begin() + (rank - 1), v.end());
    return v[rank - 1];
}
double Max(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}
}  // namespace

void FrameStats::Add(Clock::time_point start, Clock::time_point presented) {
    // Has to come before AddMs fills work_: the first frame's start is the zero that presents are
    // measured from.
    if (work_.empty()) origin_ = start;
    using Ms = std::chrono::duration<double, std::milli>;
    AddMs(Ms(presented - start).count(), Ms(presented - origin_).count());
}

void FrameStats::AddMs(double workMs, double presentedAtMs) {
    work_.push_back(workMs);
    // Negative means no present yet, so n frames give n - 1 intervals.
    if (lastPresent_ >= 0) intervals_.push_back(presentedAtMs - lastPresent_);
    lastPresent_ = presentedAtMs;
}

double FrameStats::WorkQuantile(double q) const {
    return Quantile(work_, q);
}

double FrameStats::IntervalQuantile(double q) const {
    return Quantile(intervals_, q);
}

double FrameStats::WorkMax() const {
    return Max(work_);
}

std::size_t FrameStats::OverBudgetAfterFirst() const {
    if (work_.size() < 2) return 0;
    return static_cast<std::size_t>(
        std::count_if(work_.begin() + 1, work_.end(), [](double v) { return v > kBudgetMs; }));
}

std::string FrameStats::Line() const {
    if (work_.empty()) return "frame stats: no frames";
    char buf[400];
    std::snprintf(buf, sizeof buf,
                  "frame stats: %zu frames, work p50 %.2f ms, p99 %.2f ms, max %.2f ms (first "
                  "%.2f ms), %zu over %.1f ms after the first; between presents p50 %.2f ms, "
                  "p99 %.2f ms, max %.2f ms",
                  work_.size(), WorkQuantile(0.5), WorkQuantile(0.99), WorkMax(), work_.front(),
                  OverBudgetAfterFirst(), kBudgetMs, IntervalQuantile(0.5), IntervalQuantile(0.99),
                  Max(intervals_));
    return buf;
}

}  // namespace wk
