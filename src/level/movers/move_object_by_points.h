#pragma once
// The waypoint mover: carries its (driven) body round a closed path at constant speed: start →
// point 0 → … → last point → start → point 0 …, pausing delayInPoint seconds of game time at
// every point and at the start. It stands still while taps are blocked (the clock's opening,
// the pause menu, after a win or loss contact) and then goes on towards the same target.
//
// The markers in `points` are hidden at creation; empty entries are dropped.
#include <vector>

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/physics/body.h"

class MoveObjectByPoints : public wk::Component {
  public:
    // --- settings
    std::vector<wk::Handle<wk::GameObject>> points;
    float speed = 5;         // world units per second
    float delayInPoint = 0;  // seconds of game time

    // --- state
    wk::Vec2 startPosition;
    wk::Vec2 heading;     // target − own position, last computed
    float distance = 0;   // length of heading
    wk::Vec2 directions;  // heading / distance
    wk::Vec2 velocity;    // directions × speed; zero while paused or blocked
    wk::Handle<wk::Body> rb;
    wk::Vec2 nextPoint;   // the current target
    int currPoint = 0;    // index in points; −1: the target is startPosition
    bool inPont = false;  // paused at a point

    static constexpr float kArrival = 0.1f;

    static void Describe(wk::TypeBuilder<MoveObjectByPoints>& t) {
        t.Setting("points", &MoveObjectByPoints::points)
            .Setting("speed", &MoveObjectByPoints::speed)
            .Setting("delayInPoint", &MoveObjectByPoints::delayInPoint);
    }

    void Awake() override;
    void FixedUpdate() override;
    // A pause that was cut short by deactivation must not hold the mover for good.
    void OnDisable() override { inPont = false; }

  private:
    void Foo();
    void Moving();
    wk::Routine ChangeInPoint();
};
