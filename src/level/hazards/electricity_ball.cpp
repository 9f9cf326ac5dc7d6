/*
 * Pins the ball where it meets an "alarmy" object, provided Awake found a body.
 */
#include "level/hazards/electricity_ball.h"

void ElectricityBall::OnCollisionEnter(const wk::Collision& c) {
    const wk::GameObject* other = c.otherObject.get();
    if (other && other->tag == "alarmy" && rb) rb->SetKind(wk::BodyKind::Static);
}

WK_COMPONENT(ElectricityBall)
