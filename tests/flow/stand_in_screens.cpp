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
    if (Universe* u = Universe::instance.get()) u->canTap = false;
}

void StageMenuStandIn::Show() {
    Menu::Show();
    MenuManager::instance->shutter->Hide(0.2f, nullptr, 0);
}

void LevelsMenuStandIn::BT_Back() {
    wk::Handle<Menu> self(this);
    MenuManager::instance->shutter->Show(
        [self] {
            MenuManager::Hide(self);
            MenuManager::Show(MenuManager::instance->stageMenu);
        },
        0);
}

}  // namespace flowtest

using flowtest::LevelsMenuStandIn;
using flowtest::PauseMenuStandIn;
using flowtest::StageMenuStandIn;
using flowtest::WinMenuStandIn;
WK_COMPONENT(WinMenuStandIn)
WK_COMPONENT(PauseMenuStandIn)
WK_COMPONENT(StageMenuStandIn)
WK_COMPONENT(LevelsMenuStandIn)
