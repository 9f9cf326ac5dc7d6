/*
 * Switches a fan by tap and pushes the bodies in its air zone. OnTap flips isOn and CheckFan
 * passes it to the animator, whose state Blowing reads back; AirFlow asks Blowing on each physics
 * step. Trigger events maintain inside_, the list of bodies to push.
 */
#include "level/mechanisms/fan.h"

#include <algorithm>

#include "level/level_context.h"
#include "level/mechanisms/play_support.h"
#include "services/social_manager.h"

void Fan::Describe(wk::TypeBuilder<Fan>& t) {
    t.Setting("ani", &Fan::ani)
        .Setting("isOn", &Fan::isOn)
        .Op("CheckFan", &Fan::CheckFan)
        .Tappable()
        .Order(kAfterAnimators);
}

void Fan::Awake() {
    if (!ani) ani = gameObject().GetComponent<wk::Animator>();
    CheckFan();
}

void Fan::CheckFan() {
    ShowState(ani, isOn ? 1 : 0);
}

bool Fan::Blowing() const {
    if (const wk::Animator* a = ani.get()) return a->GetState() == 1;
    return isOn;
}

void Fan::OnTap() {
    if (!TapsAllowed()) return;
    // Runs after the permission check, so a blocked tap cannot start the countdown.
    Mechanism::OnTap();
    const bool wasOn = isOn;
    isOn = !isOn;
    PlayMechanismFx(wasOn ? "fan_off" : "fan_on");
    CheckFan();
    if (InsideGame()) {
        if (SocialManager* social = SocialManager::instance.get()) social->ReportAchievemnt("Fan");
    }
}

void AirFlow::Describe(wk::TypeBuilder<AirFlow>& t) {
    t.Setting("force", &AirFlow::force)
        .Setting("direction", &AirFlow::direction)
        .Setting("fan", &AirFlow::fan);
}

void AirFlow::Awake() {
    // Climbs from the zone's own object; a fan given as a setting ends the loop before its first
    // pass.
    for (wk::GameObject* o = &gameObject(); o && !fan; o = o->parent())
        fan = o->GetComponent<Fan>();
}

wk::Vec2 AirFlow::CurrentForce() const {
    const Fan* f = fan.get();
    if (!f || !f->Blowing()) return {};
    // Normalizing leaves the strength to force alone: direction (0, 2) with force 20 on an
    // unrotated zone gives (0, 20).
    return direction.Normalized().Rotated(gameObject().Rotation()) * force;
}

void AirFlow::FixedUpdate() {
    // Destroyed bodies are dropped first, because the loop below dereferences every handle.
    std::erase_if(inside_, [](const Inside& i) { return !i.body; });
    const wk::Vec2 push = CurrentForce();
    if (push == wk::Vec2{}) return;
    for (auto& i : inside_)
        if (i.body->kind() == wk::BodyKind::Dynamic) i.body->AddForce(push);
}

void AirFlow::OnTriggerEnter(const wk::Collision& c) {
    if (!OwnZone(c) || !c.otherBody) return;
    for (auto& i : inside_)
        if (i.body == c.otherBody) {
            // A body with two colliders counts 1, then 2, and leaves the list only after both have
            // exited.
            ++i.colliders;
            return;
        }
    inside_.push_back({c.otherBody, 1});
}

void AirFlow::OnTriggerExit(const wk::Collision& c) {
    if (!OwnZone(c)) return;
    for (auto it = inside_.begin(); it != inside_.end(); ++it)
        if (it->body == c.otherBody) {
            if (--it->colliders <= 0) inside_.erase(it);
            return;
        }
}

WK_COMPONENT(Fan)
WK_COMPONENT(AirFlow)
