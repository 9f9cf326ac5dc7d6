#pragma once
// The pusher: a piston that shoves the object in front of it when tapped. It remembers the last
// object seen at its face (a solid contact beginning, or a collider entering its trigger zone;
// leaving the zone forgets it) and hands that object's PusherChecker the push.
//
// Animation "state": 0 rest, 1 pushing; the pushing clip ends by calling ReturnState.
#include "level/mechanisms/mechanism.h"
#include "platform/anim/animator.h"
#include "platform/physics/body.h"
#include "platform/physics/collision.h"

class Pusher : public Mechanism {
  public:
    wk::Handle<wk::Animator> ani;
    wk::Handle<wk::GameObject> currentObject;

    static void Describe(wk::TypeBuilder<Pusher>& t) {
        t.Tappable().Op("ReturnState", &Pusher::ReturnState);
    }

    void ReturnState();  // animation event

    void Awake() override;
    void OnTap() override;
    void OnCollisionEnter(const wk::Collision& c) override;
    void OnTriggerEnter(const wk::Collision& c) override;
    void OnTriggerExit(const wk::Collision& c) override;

  private:
    void DoPush();
};

// On any object a pusher may move.
class PusherChecker : public wk::Component {
  public:
    int powerOfPush = 55;  // the force is 100 × this
    wk::Handle<wk::Body> rb;

    static void Describe(wk::TypeBuilder<PusherChecker>& t) {
        t.Setting("powerOfPush", &PusherChecker::powerOfPush);
    }

    void Awake() override;
    // Stops the own body and pushes it along the pusher's local "up" over the next step.
    void DoPush(wk::GameObject& pusher);
};
