/*
 * Moves an entering object to the partner portal and sets a flag on its checker. The flag travels
 * with the object, so every portal ignores it until the routine started here clears the flag.
 */
#include "level/movers/portal.h"

#include "level/level_context.h"
#include "level/mechanisms/play_support.h"
#include "platform/physics/body.h"
#include "services/social_manager.h"

void Portal::OnTriggerEnter(const wk::Collision& c) {
    if (OwnZone(c)) DoTeleport(c);
}

void Portal::DoTeleport(const wk::Collision& entering) {
    wk::GameObject* obj = entering.otherColliderObject.get();
    if (!obj) return;
    TeleportChecker* checker = obj->GetComponent<TeleportChecker>();
    // This check comes before any effect, so a refused entry makes no sound and reports nothing.
    if (!checker || checker->isTeleporting) return;
    // A portal without a partner has nowhere to send anything.
    const wk::GameObject* destination = nextPortal.get();
    if (!destination) return;
    if (InsideGame()) {
        if (SocialManager* social = SocialManager::instance.get())
            social->ReportAchievemnt("Teleport");
    }
    PlayMechanismFx("portal_jump");
    if (auto* body = obj->GetComponent<wk::Body>())
        body->SetPosition(destination->Position());
    else
        obj->SetPosition(destination->Position());
    checker->isTeleporting = true;
    StartRoutine(CancelTeleporting(checker));
}

// Takes a handle, not a pointer, because the object may be destroyed during the wait.
wk::Routine Portal::CancelTeleporting(wk::Handle<TeleportChecker> checker) {
    co_await wk::WaitSeconds(kRearm);
    if (TeleportChecker* t = checker.get()) t->isTeleporting = false;
}

WK_COMPONENT(TeleportChecker)
WK_COMPONENT(Portal)
