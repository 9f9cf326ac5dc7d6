#pragma once
// Keeps the particle effects of its object and its children moving while game time is stopped
// (the pause and win screens stop it): every frame with the time scale below 0.01 it advances
// them by the real frame time. At normal speed they are left to the engine.
//
//   {"type": "UnscaledTimeParticle"}
#include "platform/core/registry.h"

class UnscaledTimeParticle : public wk::Component {
  public:
    static constexpr double kStoppedBelow = 0.01;

    void Update() override;
};
