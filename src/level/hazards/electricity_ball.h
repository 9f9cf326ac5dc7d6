#pragma once
// The electric ball: a loose body that stops dead (becomes static) where it strikes the clock.
// Whether that strike also kills the clock is the ball's tag ("electricity" does).
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/physics/body.h"
#include "platform/physics/collision.h"

class ElectricityBall : public wk::Component {
  public:
    wk::Handle<wk::Body> rb;

    void Awake() override { rb = gameObject().GetComponent<wk::Body>(); }
    void OnCollisionEnter(const wk::Collision& c) override;
};
