/*
 * Registers the cover as a component type; its behaviour is Menu's.
 */
#include "menus/half_shutter.h"

WK_COMPONENT(HalfShutter)
