#pragma once
// The conveyor belt: each tap flips its running direction. A belt tap is not a counting tap (it
// neither starts the countdown nor counts as the level's first tap). Objects ride it through
// their ElevatorChecker.
//
// Animation "state": 0 running left, 1 running right.
#include "level/elements.h"
#include "platform/anim/animator.h"
#include "platform/physics/body.h"
#include "platform/physics/collision.h"

class Elevator : public Elements {
  public:
    bool isLeft = true;
    wk::Handle<wk::Animator> ani;  // setting; the belt's own animator when not given

    static void Describe(wk::TypeBuilder<Elevator>& t);

    // Shows the direction and runs the belt's clip on by 5 s so it looks settled at once.
    void CheckElevator();

    void Awake() override;
    void OnTap() override;
};

// On any object a belt may carry. While it rides (its last belt contact to begin has not
// ended) its velocity is set every frame to powerOfMove along the belt, vertical speed 0.
class ElevatorChecker : public wk::Component {
  public:
    int powerOfMove = 3;  // world units per second
    bool move = false;
    wk::Handle<Elevator> elevator;
    wk::Handle<wk::Body> rb;

    static void Describe(wk::TypeBuilder<ElevatorChecker>& t) {
        t.Setting("powerOfMove", &ElevatorChecker::powerOfMove);
    }

    void Awake() override { rb = gameObject().GetComponent<wk::Body>(); }
    void Update() override { DoMove(); }
    void OnCollisionEnter(const wk::Collision& c) override;
    void OnCollisionExit(const wk::Collision& c) override;

  private:
    void DoMove();
};
