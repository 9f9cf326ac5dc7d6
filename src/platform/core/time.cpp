#include "platform/core/time.h"

#include <cmath>

namespace wk {

int FixedStepsFor(double realDelta, double scale, double& accumulator) {
    if (realDelta > Time::kMaxDelta) realDelta = Time::kMaxDelta;
    if (realDelta < 0) realDelta = 0;
    if (scale < 0) scale = 0;
    accumulator += realDelta * scale;
    // The small slack keeps 0.02 + 0.02 + 0.02 from losing a step to rounding.
    int steps = static_cast<int>(std::floor((accumulator + 1e-9) / Time::kFixedStep));
    accumulator -= steps * Time::kFixedStep;
    if (accumulator < 0) accumulator = 0;
    return steps;
}

}  // namespace wk
