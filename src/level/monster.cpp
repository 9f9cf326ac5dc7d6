/*
 * Turns two calls into an animator state and a win flag, skipping whichever target is absent.
 */
#include "level/monster.h"

#include "level/universe.h"

void Monster::Wakeup() {
    if (ani) ani->SetState(1);
}

void Monster::Win() {
    if (Universe* u = Universe::instance.get()) u->isWin = true;
}

WK_COMPONENT(Monster)
