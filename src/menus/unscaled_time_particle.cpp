#include "menus/unscaled_time_particle.h"

#include <functional>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/render/particle_burst.h"

void UnscaledTimeParticle::Update() {
    const wk::Time& time = engine().time();
    if (time.timeScale >= kStoppedBelow) return;
    std::function<void(wk::GameObject&)> advance = [&](wk::GameObject& obj) {
        if (!obj.activeInHierarchy()) return;
        for (wk::ParticleBurst* burst : obj.GetComponents<wk::ParticleBurst>())
            // A burst that plays while stopped is already moved on real time by the renderer
            // (at scale 0).
            if (burst->enabled() && !(burst->playWhileStopped && time.timeScale <= 0))
                burst->Advance(time.unscaledDeltaTime);
        for (auto& child : obj.children()) advance(*child);
    };
    advance(gameObject());
}

WK_COMPONENT(UnscaledTimeParticle)
