#include "platform/render/particle_burst.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/render/renderer.h"

namespace wk {
namespace {
// Our own mapping from the generator: the standard distributions differ between libraries.
float Uniform(std::mt19937& rng, float lo, float hi) {
    return lo + (hi - lo) * static_cast<float>(static_cast<double>(rng()) / 4294967296.0);
}
}  // namespace

void ParticleBurst::Awake() {
    rng_.seed(static_cast<std::uint32_t>(seed));
    seededWith_ = seed;
}

void ParticleBurst::OnEnable() {
    engine().Service<Renderer>().Add(this);
    if (playOnEnable) Play();
}

void ParticleBurst::OnDisable() {
    if (Renderer* r = engine().FindService<Renderer>()) r->Remove(this);
    particles_.clear();
}

void ParticleBurst::Play() {
    if (seed != seededWith_) Awake();  // set from code after creation
    Vec2 origin = gameObject().Position();
    for (int i = 0; i < count; ++i) {
        float angle = direction + Uniform(rng_, -0.5f, 0.5f) * spread;
        float s = speed * (1 + Uniform(rng_, -1, 1) * std::clamp(speedRandomness, 0.f, 1.f));
        particles_.push_back({origin, Vec2{1, 0}.Rotated(angle) * s, 0, std::max(lifetime, 1e-3f)});
    }
}

void ParticleBurst::Stop() {
    particles_.clear();
}

void ParticleBurst::Advance(double dt) {
    if (!(dt > 0) || particles_.empty()) return;
    float t = static_cast<float>(dt);
    for (auto& p : particles_) {
        p.velocity.y -= gravity * t;
        p.position += p.velocity * t;
        p.age += t;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
}

}  // namespace wk

namespace wk {
WK_COMPONENT(ParticleBurst)
}  // namespace wk
