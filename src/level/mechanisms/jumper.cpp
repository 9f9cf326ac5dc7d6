/*
 * Launches objects off spring pads. A collision records the pad, Update checks each frame that the
 * touch still holds, and DoJump fires and starts the 0.1 s lock.
 */
#include "level/mechanisms/jumper.h"

#include "level/mechanisms/play_support.h"
#include "platform/physics/collider.h"

void Jumper::ReturnState() {
    ShowState(ani, 0);
}

void JumperChecker::OnCollisionEnter(const wk::Collision& c) {
    wk::GameObject* other = c.otherObject.get();
    if (other && other->tag == "jumper") jumper = other;
}

void JumperChecker::Update() {
    wk::GameObject* pad = jumper.get();
    if (!pad) return;
    const wk::Collider* mine = gameObject().GetComponent<wk::Collider>();
    const wk::Collider* padCollider = pad->GetComponent<wk::Collider>();
    collJumper = mine && padCollider && mine->IsTouching(*padCollider);
    if (collJumper) DoJump();
}

void JumperChecker::DoJump() {
    if (jumped) return;
    StartRoutine(Jumped());
    // Dereferenced without a check: Update, the sole caller, has just found the pad alive.
    wk::GameObject& pad = *jumper;
    if (auto* padAni = pad.GetComponent<wk::Animator>()) padAni->SetState(1);
    wk::Body* body = rb.get();
    if (!body) return;
    // Zeroing the velocity makes the launch independent of the landing speed; the default power of
    // 55 gives a force of 5500.
    body->SetVelocity({0, 0});
    body->AddForceAtPoint(LaunchForce(BodyRotation(pad), powerOfJump), gameObject().Position());
}

wk::Routine JumperChecker::Jumped() {
    jumped = true;
    co_await wk::WaitSeconds(0.1);
    jumped = false;
}

WK_COMPONENT(Jumper)
WK_COMPONENT(JumperChecker)
