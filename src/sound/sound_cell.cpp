/*
 * Registers SoundCell, whose flags SoundManager sets and reads.
 */
#include "sound/sound_cell.h"

WK_COMPONENT(SoundCell)
