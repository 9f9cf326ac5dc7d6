#pragma once
// The tables that turn a contact into feedback: the clock's impact band and burst direction, and
// the effect scale of other movable blocks.
#include <optional>
#include <string>

// The clock's burst "state" (0..3) and sound for a bounce at `speed`; none at 4 or below.
struct ImpactBand {
    int state;
    std::string sound;
};
std::optional<ImpactBand> AlarmyImpactBand(float speed);

// Rotation (degrees about z) that points the clock's burst at a contact point lying
// (dx, dy) from the clock's centre.
float AlarmyBurstAngle(double dx, double dy);

// Dust and sound scale of a movable block hitting something at squared speed `speedSq`; none at
// 10 or below.
std::optional<float> DynamicImpactScale(float speedSq);
