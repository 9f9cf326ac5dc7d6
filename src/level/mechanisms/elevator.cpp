/*
 * Flips a belt's direction on tap and carries riders along it. A rider's ElevatorChecker remembers
 * the belt from the contact event and reads isLeft anew in each Update, so a tap also turns
 * objects already riding.
 */
#include "level/mechanisms/elevator.h"

#include "level/level_context.h"
#include "level/mechanisms/play_support.h"
#include "services/social_manager.h"

namespace {
Elevator* BeltOf(const wk::Collision& c) {
    wk::GameObject* o = c.otherObject.get();
    return o ? o->GetComponent<Elevator>() : nullptr;
}
}  // namespace

void Elevator::Describe(wk::TypeBuilder<Elevator>& t) {
    t.Setting("isLeft", &Elevator::isLeft)
        .Setting("ani", &Elevator::ani)
        .Op("CheckElevator", &Elevator::CheckElevator)
        .Tappable()
        .Order(kAfterAnimators);
}

void Elevator::Awake() {
    Elements::Awake();
    if (!ani) ani = gameObject().GetComponent<wk::Animator>();
    CheckElevator();
}

void Elevator::CheckElevator() {
    ShowState(ani, isLeft ? 0 : 1);
    // The state is set before advancing, so the added time goes to the new direction's clip.
    if (wk::Animator* a = ani.get())
        for (int i = 0; i < 5; ++i) a->Advance(1);
}

void Elevator::OnTap() {
    if (!TapsAllowed()) return;
    if (InsideGame()) {
        if (SocialManager* social = SocialManager::instance.get())
            social->ReportAchievemnt("Elevator");
    }
    PlayMechanismFx("elevator_click");
    isLeft = !isLeft;
    CheckElevator();
}

void ElevatorChecker::OnCollisionEnter(const wk::Collision& c) {
    if (Elevator* belt = BeltOf(c)) {
        // Touching a second belt replaces the first: the latest contact decides the direction.
        move = true;
        elevator = belt;
    }
}

// Leaving any belt stops the ride, even while another belt is still touched.
void ElevatorChecker::OnCollisionExit(const wk::Collision& c) {
    if (BeltOf(c)) {
        move = false;
        elevator = nullptr;
    }
}

void ElevatorChecker::DoMove() {
    if (!move) return;
    const Elevator* belt = elevator.get();
    if (!belt) {  // the belt was destroyed under the rider
        move = false;
        return;
    }
    if (wk::Body* body = rb.get()) {
        const float speed = static_cast<float>(powerOfMove);
        // Replacing the whole velocity each frame discards any fall or push gained since the last
        // one; with powerOfMove 3 a left belt gives (-3, 0).
        body->SetVelocity({belt->isLeft ? -speed : speed, 0});
    }
}

WK_COMPONENT(Elevator)
WK_COMPONENT(ElevatorChecker)
