/*
 * Spawns, moves and expires the particles of a burst, all held in one list. Enabling registers the
 * component with the renderer; Play appends to the list, Advance ages it and drops the dead, and
 * Stop or disabling empties it. The generator carries on from one Play to the next, so repeated
 * bursts differ yet still follow from the seed.
 */
#include "platform/render/particle_burst.h"

#include <algorithm>
#include <cmath>

#include "platform/core/bounds.h"
#include "platform/core/engine.h"
#include "platform/render/renderer.h"

namespace wk {
namespace {
// Our own mapping from the generator: the standard distributions differ between libraries.
float Uniform(std::mt19937& rng, float lo, float hi) {
    // A draw of 2^31 gives 0.5, the midpoint of lo and hi.
    return lo + (hi - lo) * static_cast<float>(static_cast<double>(rng()) / 4294967296.0);
}
}  // namespace

void ParticleBurst::CheckSettings(const LoadContext& ctx, const std::string& path) const {
    CheckRange(ctx, path + "/count", count, 0, kMaxCount);
    CheckRange(ctx, path + "/lifetime", lifetime, 0, kMaxLifetime);
    CheckRange(ctx, path + "/size", size, 0, 1'000);
    CheckRange(ctx, path + "/endSize", endSize, 0, 1'000);
    CheckRange(ctx, path + "/speed", speed, -10'000, 10'000);
    CheckRange(ctx, path + "/gravity", gravity, -10'000, 10'000);
    CheckRange(ctx, path + "/direction", direction, -1e6, 1e6);
    CheckRange(ctx, path + "/spread", spread, -1e6, 1e6);
}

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
    // Set by code, not loaded: held to the same bounds, so every particle dies.
    const float life = std::isnan(lifetime) ? 1e-3f : std::clamp(lifetime, 1e-3f, kMaxLifetime);
    // The inner min keeps the unsigned subtraction from wrapping. With 99,995 alive, a count of 10
    // adds 5.
    const std::size_t room = kMaxAlive - std::min(particles_.size(), kMaxAlive);
    const int n = static_cast<int>(std::min<std::size_t>(std::clamp(count, 0, kMaxCount), room));
    for (int i = 0; i < n; ++i) {
        // Each particle takes two draws, angle first; changing their number or order changes what
        // a seed produces. Direction 90 with spread 360 gives -90 to 270 degrees.
        float angle = direction + Uniform(rng_, -0.5f, 0.5f) * spread;
        float s = speed * (1 + Uniform(rng_, -1, 1) * std::clamp(speedRandomness, 0.f, 1.f));
        particles_.push_back({origin, Vec2{1, 0}.Rotated(angle) * s, 0, life});
    }
}

void ParticleBurst::Stop() {
    particles_.clear();
}

void ParticleBurst::Advance(double dt) {
    // Written as a negation so that a NaN step is turned away too.
    if (!(dt > 0) || particles_.empty()) return;
    float t = static_cast<float>(dt);
    for (auto& p : particles_) {
        // Velocity changes before position, so gravity already acts on a particle's first step.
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
