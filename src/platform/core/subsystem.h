#pragma once
// Engine services (physics, animation, rendering, audio, interface) plug into the frame here.
namespace wk {

class Engine;

class Subsystem {
  public:
    virtual ~Subsystem() = default;
    // Frame step 1: pump platform events into Input.
    virtual void PollEvents(Engine&) {}
    // Frame step 2, once per fixed step after the fixed-step calls: step and dispatch events.
    virtual void PhysicsStep(Engine&, double /*dt*/) {}
    // Frame step 5: animation controllers, tweens, particles.
    virtual void Animate(Engine&, double /*gameDt*/, double /*realDt*/) {}
    // Frame step 6.
    virtual void AudioSweep(Engine&) {}
    virtual void Draw(Engine&, double /*stepAlpha*/) {}
    virtual void AppPause(Engine&, bool /*paused*/) {}
    // Order within each step (lower first).
    virtual int Order() const { return 0; }
};

}  // namespace wk
