/*
 * Starts the countdown on the level's first tap and ignores later ones.
 */
#include "level/mechanisms/mechanism.h"

#include "level/universe.h"

void Mechanism::OnTap() {
    Universe* u = Universe::instance.get();
    if (!u || u->firstTap) return;
    u->StartTimer();
    u->firstTap = true;
}

WK_COMPONENT(Mechanism)
