#pragma once
// Portals: an object with a TeleportChecker that enters a portal's trigger zone is moved to the
// partner portal `nextPortal` (keeping its velocity) and cannot teleport again for 0.5 s of game
// time. Arriving inside the partner's zone does not send it back: it must leave that zone and
// enter one anew once re-armed.
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/physics/collision.h"

class TeleportChecker : public wk::Component {
  public:
    bool isTeleporting = false;  // teleported less than 0.5 s ago
};

class Portal : public wk::Component {
  public:
    wk::Handle<wk::GameObject> nextPortal;

    static constexpr double kRearm = 0.5;

    static void Describe(wk::TypeBuilder<Portal>& t) {
        t.Setting("nextPortal", &Portal::nextPortal);
    }

    void OnTriggerEnter(const wk::Collision& c) override;

  private:
    void DoTeleport(const wk::Collision& entering);
    wk::Routine CancelTeleporting(wk::Handle<TeleportChecker> checker);
};
