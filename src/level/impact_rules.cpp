/*
 * Maps contact speed and position to feedback through pure functions. The speed tests run in
 * rising order and a limit belongs to the band below it: speed 6 is band 0, 6.5 is band 1.
 */
#include "level/impact_rules.h"

std::optional<ImpactBand> AlarmyImpactBand(float speed) {
    if (speed <= 4) return std::nullopt;
    if (speed <= 6) return ImpactBand{0, "contact_alarmy_0"};
    if (speed <= 8) return ImpactBand{1, "contact_alarmy_1"};
    if (speed <= 10) return ImpactBand{2, "contact_alarmy_2"};
    return ImpactBand{3, "contact_alarmy_3"};
}

float AlarmyBurstAngle(double dx, double dy) {
    // Below, level with or above the centre; points almost straight up or down get 0 or 180.
    int row = dy < -0.2 ? 0 : dy > 0.2 ? 2 : 1;
    // A point at (-0.5, 0.3) is row 2, so the angle is -45 × 3 = -135.
    if (dx < -0.1) return (-45.f) * static_cast<float>(row + 1);
    if (dx > 0.1) return 45.f * static_cast<float>(row + 1);
    return row == 2 ? 180.f : 0.f;
}

// A speed of 4 arrives as 16 and gives 0.7.
std::optional<float> DynamicImpactScale(float speedSq) {
    if (speedSq <= 10) return std::nullopt;
    if (speedSq <= 15) return 0.6f;
    if (speedSq <= 20) return 0.7f;
    if (speedSq <= 30) return 0.8f;
    return 1.0f;
}
