#pragma once
// Keeps a window to its display's rate where presenting a frame does not wait for the display
// (no vsync: a virtual display, some drivers), by sleeping what is left of each frame. Where
// vsync does wait, the frame is already spent and nothing is slept.
#include <chrono>

struct SDL_Window;

namespace wk {

class FramePacer {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kFallbackHz = 60;
    static constexpr int kIdleSlowdown = 6;  // minimised or in the background

    // `refreshHz` of the display; 0 or less when unknown.
    explicit FramePacer(int refreshHz);
    static FramePacer ForWindow(SDL_Window* window);

    Clock::duration frame() const { return frame_; }
    // What is left to sleep of a frame that began at `start` and ends `now`.
    Clock::duration Remainder(Clock::time_point start, Clock::time_point now, bool idle) const;
    // Sleeps the remainder of the frame begun at `start`.
    void Wait(Clock::time_point start, bool idle) const;

  private:
    Clock::duration frame_;
};

}  // namespace wk
