/*
 * Asks the engine to destroy the object that owns this component.
 */
#include "level/remove_self.h"

#include "platform/core/engine.h"

void RemoveSelf::Remove() {
    engine().Destroy(&gameObject());
}

WK_COMPONENT(RemoveSelf)
