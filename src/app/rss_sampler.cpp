/*
 * Prints this process's resident memory and its peak once per period of run time, reading both
 * afresh from /proc/self/status for each line.
 */
#include "app/rss_sampler.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace app {
namespace {

// "VmRSS" and "VmHWM" of /proc/self/status in KiB, or 0 where they cannot be read.
void ResidentKiB(long& now, long& peak) {
    now = peak = 0;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:")) now = std::atol(line.c_str() + 6);
        if (line.starts_with("VmHWM:")) peak = std::atol(line.c_str() + 6);
    }
}

}  // namespace

void RssSampler::AfterFrame(double seconds) {
    // With a period of 10, a frame at 9.9999999999 s counts as 10. next_ then moves on from its
    // old value, not from `seconds`, so late frames cause no drift.
    if (every_ <= 0 || seconds + 1e-9 < next_) return;
    Line(seconds);
    next_ += every_;
}

void RssSampler::Last(double seconds) {
    if (every_ > 0 && seconds != last_) Line(seconds);
}

void RssSampler::Line(double seconds) {
    long now, peak;
    ResidentKiB(now, peak);
    std::printf("rss %.0f %ld %ld\n", std::round(seconds), now, peak);
    std::fflush(stdout);
    last_ = seconds;
}

}  // namespace app
