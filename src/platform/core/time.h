#pragma once
// Frame timing. Game time = real time × time scale; fixed steps of 0.02 s of game time; the
// frame's real delta is capped so a stall cannot explode the step count.
#include <cstdint>

namespace wk {

struct Time {
    static constexpr double kFixedStep = 0.02;
    static constexpr double kMaxDelta = 0.1;

    double timeScale = 1;
    double time = 0;               // game seconds since the engine started
    double deltaTime = 0;          // game seconds of this frame (kFixedStep inside a fixed step)
    double realtime = 0;           // real seconds since the engine started
    double unscaledDeltaTime = 0;  // real seconds of this frame (capped)
    std::uint64_t frameCount = 0;
    std::uint64_t fixedStepCount = 0;
    bool inFixedStep = false;
    double fixedAccumulator = 0;  // game time not yet consumed by fixed steps

    // Fraction of a fixed step between the last step and now, for drawing in between.
    double StepAlpha() const { return fixedAccumulator / kFixedStep; }
};

// How many fixed steps a frame of `realDelta` runs at `scale`, given the accumulator carried in.
// Updates the accumulator.
int FixedStepsFor(double realDelta, double scale, double& accumulator);

}  // namespace wk
