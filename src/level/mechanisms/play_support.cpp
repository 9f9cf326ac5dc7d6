/*
 * Helpers that read shared level state, drive animators and sound, and compute launch forces; a
 * missing controller, manager or animator is tolerated.
 */
#include "level/mechanisms/play_support.h"

#include <cmath>

#include "level/universe.h"
#include "platform/physics/body.h"
#include "platform/physics/collider.h"
#include "sound/sound_manager.h"

bool TapsAllowed() {
    Universe* u = Universe::instance.get();
    return u && u->canTap;
}

void PlayMechanismFx(const std::string& name) {
    if (SoundManager* m = SoundManager::instance.get())
        m->PlayFX(name, SoundFXChannel::First, false, "sound", {0, 0, 0}, 1);
}

void ShowState(const wk::Handle<wk::Animator>& ani, int state) {
    if (wk::Animator* a = ani.get()) a->SetState(state);
}

wk::Vec2 LaunchForce(float bodyDegrees, int power) {
    // Up turned by an angle is (-sin, cos), hence the minus sign: 90° at power 55 gives about
    // (-5500, 0).
    const float a = -bodyDegrees * 3.14159265358979f / 180.f;
    const float strength = 100.f * static_cast<float>(power);
    return {std::sin(a) * strength, std::cos(a) * strength};
}

float BodyRotation(const wk::GameObject& obj) {
    if (auto* body = obj.GetComponent<wk::Body>()) return body->rotation();
    return obj.Rotation();
}

bool OwnZone(const wk::Collision& c) {
    // An event without an own collider does not count as the zone's.
    return c.self && c.self->isTrigger();
}
