#pragma once
// The debug screen's frame-rate display: counts the frames drawn and shows, twice a second of
// real time, how many came per second ("60 FPS") on the text label of its own object.
//
//   {"type": "FrameRateDisplay"}   beside a "Text"
#include "platform/core/handle.h"
#include "platform/core/registry.h"
#include "platform/ui/text.h"

class FrameRateDisplay : public wk::Component {
  public:
    static constexpr double kPeriod = 0.5;  // seconds of real time per reading

    wk::Handle<wk::Text> label;  // found at creation

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    double FramesPerSecond() const { return fps_; }

  private:
    int frames_ = 0;
    double since_ = 0;
    double fps_ = 0;
};
