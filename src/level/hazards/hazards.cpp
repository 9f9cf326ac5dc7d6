/*
 * Registers both hazards and makes the barrier's schedule depend on taps being allowed.
 */
#include "level/hazards/electricity_door.h"
#include "level/hazards/spike.h"
#include "level/mechanisms/play_support.h"

bool Electricity_door::EntryAllowed() const {
    return TapsAllowed();
}

WK_COMPONENT(Spike)
WK_COMPONENT(Electricity_door)
