/*
 * Turns a block's collision into a sound and dust; an impact that earns no scale ends before DoFX.
 */
#include "level/dynamic_collision.h"

#include "level/impact_rules.h"
#include "level/level_context.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/device/random.h"

void DynamicCollision::OnCollisionEnter(const wk::Collision& c) {
    if (!rb) return;
    wk::Vec2 v = rb->velocity();
    // Passes the squared speed: a velocity of (3, 4) gives 25, not 5.
    if (auto scale = DynamicImpactScale(v.Dot(v))) DoFX(c, *scale);
}

void DynamicCollision::DoFX(const wk::Collision& c, float scale) {
    const std::string& name = gameObject().name;
    if (name.find("stone") != std::string::npos)
        PlayLevelSfx("contact_stone", scale);
    else if (name.find("sand") != std::string::npos)
        PlayLevelSfx("contact_sand", scale);
    for (wk::Vec2 point : c.points) {
        wk::GameObject* dust = fx.empty() ? nullptr : engine().Instantiate(fx, point);
        // Drawn even when no dust appears, so the random sequence advances once per contact point.
        // Values 6 to 9 out of 0 to 9 pick state 1.
        int r = wk::Random::ThisThread().Range(0, 10);
        if (!dust) continue;
        dust->z = 0;
        if (auto* ani = dust->GetComponent<wk::Animator>()) ani->SetState(r >= 6 ? 1 : 0);
    }
}

WK_COMPONENT(DynamicCollision)
