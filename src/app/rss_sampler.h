#pragma once
// Memory lines for the soak runs: "rss SECONDS KIB PEAK_KIB" on stdout, the resident memory and
// its high-water mark (VmRSS and VmHWM) of this process as it is since its exec (a parent's
// wait4 would count the memory of the process that started it too).
namespace app {

class RssSampler {
  public:
    // every: seconds between samples; 0 samples nothing.
    explicit RssSampler(double every) : every_(every) {}
    // A line once each period has passed, from 0 on.
    void AfterFrame(double seconds);
    // The line at the end of a run, unless the last period just gave it.
    void Last(double seconds);

  private:
    void Line(double seconds);
    double every_;
    double next_ = 0;
    double last_ = -1;
};

}  // namespace app
