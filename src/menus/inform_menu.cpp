/*
 * Both buttons share one path, which closes the notice and then lets the win screen's onScene flag
 * decide whether play resumes.
 */
#include "menus/inform_menu.h"

#include "level/level_context.h"
#include "menus/menu_manager.h"
#include "sound/sound_manager.h"

void InformMenu::Dismiss() {
    SoundManager::Click();
    Close();
    MenuManager* m = MenuManager::instance.get();
    Menu* win = m ? m->winMenu.get() : nullptr;
    if (!win || !win->onScene) SetPlayStopped(false);
}

WK_COMPONENT(InformMenu)
