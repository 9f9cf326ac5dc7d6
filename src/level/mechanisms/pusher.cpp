/*
 * Throws the object at a pusher when the pusher is tapped. Contact and trigger events store it in
 * currentObject, OnTap hands it to its PusherChecker, which applies a force along the pusher's
 * rotation, and the reference is then cleared.
 */
#include "level/mechanisms/pusher.h"

#include "level/level_context.h"
#include "level/mechanisms/play_support.h"
#include "services/social_manager.h"

void Pusher::Awake() {
    ani = gameObject().GetComponent<wk::Animator>();
}

void Pusher::ReturnState() {
    ShowState(ani, 0);
}

void Pusher::OnCollisionEnter(const wk::Collision& c) {
    currentObject = c.otherObject;
}

void Pusher::OnTriggerEnter(const wk::Collision& c) {
    if (OwnZone(c)) currentObject = c.otherColliderObject;
}

void Pusher::OnTriggerExit(const wk::Collision& c) {
    if (OwnZone(c)) currentObject = nullptr;
}

void Pusher::OnTap() {
    if (!TapsAllowed()) return;
    // Counts as the first tap even with nothing to push, since the target is checked later, in
    // DoPush.
    Mechanism::OnTap();
    ShowState(ani, 1);
    DoPush();
}

void Pusher::DoPush() {
    wk::GameObject* target = currentObject.get();
    if (!target) return;
    if (InsideGame()) {
        if (SocialManager* social = SocialManager::instance.get())
            social->ReportAchievemnt("Pusher");
    }
    if (auto* checker = target->GetComponent<PusherChecker>()) checker->DoPush(gameObject());
    // An object still in place needs a new enter event before another tap can push it.
    currentObject = nullptr;
}

void PusherChecker::Awake() {
    rb = gameObject().GetComponent<wk::Body>();
}

void PusherChecker::DoPush(wk::GameObject& pusher) {
    if (auto* pusherAni = pusher.GetComponent<wk::Animator>()) pusherAni->SetState(1);
    wk::Body* body = rb.get();
    if (!body) return;
    // Old speed is discarded, so the launch does not depend on earlier motion.
    body->SetVelocity({0, 0});
    body->AddForceAtPoint(LaunchForce(BodyRotation(pusher), powerOfPush), gameObject().Position());
}

WK_COMPONENT(Pusher)
WK_COMPONENT(PusherChecker)
