#pragma once
// Simple sprite particles: Play() throws "count" particles out of the object's position, each
// flying for "lifetime" seconds under "gravity" (world units/s² downwards) while its colour and
// size fade from the start values to the end values. Advanced by game time; with
// "playWhileStopped" also by real time while the time scale is 0 (effects on the win screen).
//
//   {"type": "ParticleBurst", "sprite": "ice_shard", "count": 12, "speed": 3,
//    "speedRandomness": 0.5, "direction": 90, "spread": 360, "lifetime": 0.8, "gravity": 9.81,
//    "size": 0.2, "endSize": 0.1, "color": "#FFFFFF", "endColor": "#FFFFFF00", "order": 10,
//    "playOnEnable": false, "playWhileStopped": false, "seed": 1}
//
// Without a sprite, particles are plain squares of their colour. The random sequence is fixed by
// "seed", so headless runs repeat exactly.
//
// Bounds (a load error beyond them; far above any shipped burst): "count" 0 to kMaxCount,
// "lifetime" 0 to kMaxLifetime s, sizes 0 to 1000, speed and gravity within ±10000, angles within
// ±1000000 degrees. However often it plays, a burst keeps at most kMaxAlive particles: a Play
// beyond that adds only what fits.
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"

namespace wk {

class ParticleBurst : public Component {
  public:
    struct Particle {
        Vec2 position, velocity;
        float age = 0, lifetime = 1;
    };
    static constexpr int kMaxCount = 10'000;
    static constexpr std::size_t kMaxAlive = 100'000;
    static constexpr float kMaxLifetime = 60;

    std::string sprite;
    int count = 10;
    float speed = 2;
    float speedRandomness = 0.5f;  // each speed is speed × (1 ± this)
    float direction = 90;          // degrees counter-clockwise from +x
    float spread = 360;            // degrees around the direction
    float lifetime = 1;
    float gravity = 0;
    float size = 0.2f, endSize = 0.2f;
    Color color, endColor{1, 1, 1, 0};
    int order = 0;
    bool playOnEnable = false;
    bool playWhileStopped = false;
    int seed = 1;

    static void Describe(TypeBuilder<ParticleBurst>& t) {
        t.Setting("sprite", &ParticleBurst::sprite)
            .Setting("count", &ParticleBurst::count)
            .Setting("speed", &ParticleBurst::speed)
            .Setting("speedRandomness", &ParticleBurst::speedRandomness)
            .Setting("direction", &ParticleBurst::direction)
            .Setting("spread", &ParticleBurst::spread)
            .Setting("lifetime", &ParticleBurst::lifetime)
            .Setting("gravity", &ParticleBurst::gravity)
            .Setting("size", &ParticleBurst::size)
            .Setting("endSize", &ParticleBurst::endSize)
            .Setting("color", &ParticleBurst::color)
            .Setting("endColor", &ParticleBurst::endColor)
            .Setting("order", &ParticleBurst::order)
            .Setting("playOnEnable", &ParticleBurst::playOnEnable)
            .Setting("playWhileStopped", &ParticleBurst::playWhileStopped)
            .Setting("seed", &ParticleBurst::seed)
            .Check(&ParticleBurst::CheckSettings)
            .Op("Play", &ParticleBurst::Play)
            .Op("Stop", &ParticleBurst::Stop);
    }

    void Play();  // adds a burst; earlier ones keep flying
    void Stop();  // removes every particle
    void Advance(double dt);

    const std::vector<Particle>& particles() const { return particles_; }
    std::size_t alive() const { return particles_.size(); }
    // Fraction of a particle's life gone, 0..1.
    static float Progress(const Particle& p) { return p.lifetime > 0 ? p.age / p.lifetime : 1.f; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void CheckSettings(const LoadContext& ctx, const std::string& path) const;

    std::vector<Particle> particles_;
    std::mt19937 rng_;
    int seededWith_ = 0;
};

}  // namespace wk
