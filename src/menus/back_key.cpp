/*
 * Turns Esc into a press on whichever screen is in front. Decide only inspects the menu handles
 * and returns a screen with a button name; Back carries that out, trying the real button first,
 * then the named operation, then the quit prompt for the main menu.
 */
#include "menus/back_key.h"

#include <SDL_keycode.h>

#include "menus/menu_manager.h"
#include "platform/core/engine.h"
#include "platform/core/event.h"
#include "platform/core/log.h"
#include "platform/ui/button.h"

namespace {

// Null for a menu that is gone as well as for one not on scene, so callers need a single test.
wk::GameObject* Shown(const wk::Handle<Menu>& menu) {
    Menu* m = menu.get();
    return m && m->onScene ? &m->gameObject() : nullptr;
}

}  // namespace

void BackKey::Describe(wk::TypeBuilder<BackKey>& t) {
    t.Op("Back", &BackKey::Back);
}

void BackKey::Update() {
    if (engine().input().KeyPressed(SDLK_ESCAPE)) Back();
}

BackKey::Action BackKey::Decide(const MenuManager& m) {
    if (Shutter* s = m.shutter.get(); s && s->covered()) return {};
    // Covers that must not be answered for the player: an advertisement being decided, the
    // consent screen.
    if (Shown(m.halfShutter) || Shown(m.gdprMenu)) return {};
    // Topmost first, in the canvas's drawing order.
    if (auto* quit = Shown(m.quitMenu)) return {quit, "BT_Cancel"};
    // The first match wins, so order matters: with settings open over the pause screen, Esc closes
    // settings and the level stays paused.
    for (auto* dialog : {&m.debugMenu, &m.rateMenu, &m.informMenu, &m.skipMenu, &m.creditsMenu,
                         &m.settingsMenu, &m.awardsMenu})
        if (auto* screen = Shown(*dialog)) return {screen, "BT_Close"};
    if (auto* win = Shown(m.winMenu)) return {win, "BT_Menu"};
    if (auto* pause = Shown(m.pauseMenu)) return {pause, "BT_UnPause"};
    if (auto* game = Shown(m.gameMenu)) return {game, "BT_Pause"};
    for (auto* selection :
         {&m.level1Menu, &m.level2Menu, &m.level3Menu, &m.level4Menu, &m.stageMenu})
        if (auto* screen = Shown(*selection)) return {screen, "BT_Back"};
    if (auto* main = Shown(m.mainMenu)) return {main, "BT_Quit"};
    return {};
}

void BackKey::Back() {
    MenuManager* menus = MenuManager::instance.get();
    if (!menus) return;
    Action a = Decide(*menus);
    if (!a.screen) return;
    for (auto& child : a.screen->children())
        if (child->name == a.button)
            if (auto* button = child->GetComponent<wk::Button>()) {
                // Returning here keeps the operation below from running as well, which would act
                // twice on one key press.
                button->Press();
                return;
            }
    // A result above zero means the operation was found, so the fallbacks are skipped.
    if (wk::CallOperation(*a.screen, a.button) > 0) return;
    // The main menu without its quit button still owes the player the prompt.
    if (a.screen == Shown(menus->mainMenu)) {
        MenuManager::Show(menus->quitMenu);
        return;
    }
    wk::Log::Write("Back key: \"" + a.screen->name + "\" has no " + a.button);
}

WK_COMPONENT(BackKey)
