#pragma once
// The fan: each tap switches it on or off. Its air flow is an AirFlow zone (a trigger collider,
// usually a child in front of the fan) that pushes the bodies inside it while the fan's
// animation "state" is 1 (on).
//
// Animation "state": 1 on, 0 off.
#include <vector>

#include "level/mechanisms/mechanism.h"
#include "platform/anim/animator.h"
#include "platform/physics/body.h"
#include "platform/physics/collision.h"

class Fan : public Mechanism {
  public:
    wk::Handle<wk::Animator> ani;  // setting; the fan's own animator when not given
    bool isOn = true;

    static void Describe(wk::TypeBuilder<Fan>& t);

    void CheckFan();  // shows isOn
    // The fan blows: its animation "state" is on (isOn when it has no animator).
    bool Blowing() const;

    void Awake() override;
    void OnTap() override;
};

// A force zone: every body overlapping the zone's trigger colliders gets `force` newtons along
// `direction` (in the zone object's own frame; the fan art blows toward +x) each physics step,
// for as long as the fan blows. Put the zone on the "Ignore Raycast" layer, or taps in front of the
// fan land on the zone instead of switching the fan.
class AirFlow : public wk::Component {
  public:
    float force = 20;
    wk::Vec2 direction{1, 0};
    wk::Handle<Fan> fan;  // setting; the nearest Fan on this object or above it when not given

    static void Describe(wk::TypeBuilder<AirFlow>& t);

    // The force a body in the zone gets this step (zero while the fan is off).
    wk::Vec2 CurrentForce() const;
    std::size_t bodiesInside() const { return inside_.size(); }

    void Awake() override;
    void FixedUpdate() override;
    void OnDisable() override { inside_.clear(); }
    void OnTriggerEnter(const wk::Collision& c) override;
    void OnTriggerExit(const wk::Collision& c) override;

  private:
    struct Inside {
        wk::Handle<wk::Body> body;
        int colliders;  // a body with several colliders enters once per collider
    };
    std::vector<Inside> inside_;
};
