/*
 * Plays the click, then asks the engine to quit.
 */
#include "menus/quit_menu.h"

#include "platform/core/engine.h"
#include "sound/sound_manager.h"

void QuitMenu::BT_Quit() {
    SoundManager::Click();
    engine().Quit();
}

WK_COMPONENT(QuitMenu)
