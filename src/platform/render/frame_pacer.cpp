/*
 * Turns a display's refresh rate into a frame length once, at construction, then sleeps off
 * whatever part of each frame the work left over.
 */
#include "platform/render/frame_pacer.h"

#include <SDL.h>

#include <thread>

namespace wk {

FramePacer::FramePacer(int refreshHz)
    : frame_(std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(1.0 / (refreshHz > 0 ? refreshHz : kFallbackHz)))) {}

FramePacer FramePacer::ForWindow(SDL_Window* window) {
    SDL_DisplayMode mode{};
    int display = window ? SDL_GetWindowDisplayIndex(window) : -1;
    // A rate of 0 makes the constructor use kFallbackHz.
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) mode.refresh_rate = 0;
    return FramePacer(mode.refresh_rate);
}

FramePacer::Clock::duration FramePacer::Remainder(Clock::time_point start, Clock::time_point now,
                                                  bool idle) const {
    // At 60 Hz, 5 ms of work leaves about 11.7 ms, or 95 ms when idle; an overrun gives zero and
    // is not carried into the next frame.
    auto budget = idle ? frame_ * kIdleSlowdown : frame_;
    auto spent = now - start;
    return spent < budget ? budget - spent : Clock::duration::zero();
}

void FramePacer::Wait(Clock::time_point start, bool idle) const {
    auto left = Remainder(start, Clock::now(), idle);
    if (left > Clock::duration::zero()) std::this_thread::sleep_for(left);
}

}  // namespace wk
