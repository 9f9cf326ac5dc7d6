/*
 * Both overrides run the base menu first, then set the engine's time scale: 0 on pause, 1 once the
 * win screen hides.
 */
#include "flow/stand_in_screens.h"

#include "level/universe.h"
#include "menus/menu_manager.h"
#include "platform/core/engine.h"

namespace flowtest {

void WinMenuStandIn::Hide() {
    Menu::Hide();
    engine().time().timeScale = 1;
}

void PauseMenuStandIn::Show() {
    Menu::Show();
    engine().time().timeScale = 0;
    // Without a Universe, only time stops.
    if (Universe* u = Universe::instance.get()) u->canTap = false;
}

}  // namespace flowtest

using flowtest::PauseMenuStandIn;
using flowtest::WinMenuStandIn;
WK_COMPONENT(WinMenuStandIn)
WK_COMPONENT(PauseMenuStandIn)
