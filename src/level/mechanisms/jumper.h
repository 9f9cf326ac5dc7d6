#pragma once
// The spring pad (tagged "jumper"): it launches any object with a JumperChecker that touches it,
// along the pad body's local "up", at most once every 0.1 s for as long as the touch lasts.
//
// Animation "state": 0 rest, 1 firing; the firing clip ends by calling ReturnState.
#include "platform/anim/animator.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/physics/body.h"
#include "platform/physics/collision.h"

class Jumper : public wk::Component {
  public:
    wk::Handle<wk::Animator> ani;

    static void Describe(wk::TypeBuilder<Jumper>& t) { t.Op("ReturnState", &Jumper::ReturnState); }

    void ReturnState();  // animation event
    void Awake() override { ani = gameObject().GetComponent<wk::Animator>(); }
};

class JumperChecker : public wk::Component {
  public:
    int powerOfJump = 55;               // the force is 100 × this
    wk::Handle<wk::GameObject> jumper;  // the last pad a solid contact began with; never cleared
    bool collJumper = false;            // touching that pad now
    bool jumped = false;                // launched less than 0.1 s ago
    wk::Handle<wk::Body> rb;

    static void Describe(wk::TypeBuilder<JumperChecker>& t) {
        t.Setting("powerOfJump", &JumperChecker::powerOfJump);
    }

    void Awake() override { rb = gameObject().GetComponent<wk::Body>(); }
    void Update() override;
    // Its lock-out routine stops with the object: do not come back locked.
    void OnDisable() override { jumped = false; }
    void OnCollisionEnter(const wk::Collision& c) override;

  private:
    void DoJump();
    wk::Routine Jumped();
};
