/*
 * Counts Update calls against the engine's real-time clock. Update closes a reading once kPeriod
 * has passed and starts the next from the same instant, so no time falls between two readings.
 */
#include "menus/frame_rate_display.h"

#include <cmath>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/object.h"

void FrameRateDisplay::Awake() {
    label = gameObject().GetComponent<wk::Text>();
}

void FrameRateDisplay::OnEnable() {
    // A reading spans only frames seen while shown.
    frames_ = 0;
    since_ = engine().time().realtime;
}

void FrameRateDisplay::Update() {
    ++frames_;
    double now = engine().time().realtime;
    if (now - since_ < kPeriod) return;
    // Divides by the time really elapsed, not by kPeriod: 31 frames in 0.516 s give 60.08, shown
    // as 60.
    fps_ = frames_ / (now - since_);
    frames_ = 0;
    since_ = now;
    if (wk::Text* text = label.get())
        text->text = std::to_string(static_cast<int>(std::lround(fps_))) + " FPS";
}

WK_COMPONENT(FrameRateDisplay)
