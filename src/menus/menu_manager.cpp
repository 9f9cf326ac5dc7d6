/*
 * Holds the scene's screens and brings the game to its first one. Awake publishes the registry and
 * hides the screens, then Start shows the main menu; the order matters because MainMenu::Show
 * reaches the shutter and the consent screen through instance. From then on other code passes
 * these fields to the static Show and Hide, which run each screen's own override.
 */
#include "menus/menu_manager.h"

#include "menus/award_gui.h"
#include "platform/core/log.h"
#include "platform/core/object.h"

void MenuManager::Describe(wk::TypeBuilder<MenuManager>& t) {
    // The names here are the keys used in the scene data. A new screen needs its field, its entry
    // here and, if it must start hidden, a place in the list in Awake.
    t.Setting("shutter", &MenuManager::shutter)
        .Setting("mainMenu", &MenuManager::mainMenu)
        .Setting("settingsMenu", &MenuManager::settingsMenu)
        .Setting("creditsMenu", &MenuManager::creditsMenu)
        .Setting("rateMenu", &MenuManager::rateMenu)
        .Setting("awardsMenu", &MenuManager::awardsMenu)
        .Setting("stageMenu", &MenuManager::stageMenu)
        .Setting("level1Menu", &MenuManager::level1Menu)
        .Setting("level2Menu", &MenuManager::level2Menu)
        .Setting("level3Menu", &MenuManager::level3Menu)
        .Setting("level4Menu", &MenuManager::level4Menu)
        .Setting("gameMenu", &MenuManager::gameMenu)
        .Setting("pauseMenu", &MenuManager::pauseMenu)
        .Setting("skipMenu", &MenuManager::skipMenu)
        .Setting("informMenu", &MenuManager::informMenu)
        .Setting("winMenu", &MenuManager::winMenu)
        .Setting("halfShutter", &MenuManager::halfShutter)
        .Setting("comicsMenu", &MenuManager::comicsMenu)
        .Setting("quitMenu", &MenuManager::quitMenu)
        .Setting("gdprMenu", &MenuManager::gdprMenu)
        .Setting("debugMenu", &MenuManager::debugMenu)
        .Setting("awardGUI", &MenuManager::awardGUI)
        .Op("HalfShutter_Show", &MenuManager::HalfShutter_Show)
        .Op("HalfShutter_Hide", &MenuManager::HalfShutter_Hide);
}

void MenuManager::Awake() {
    // Set before anything is hidden, so a screen's Hide override can already find the registry.
    // The handle is thread-local: code on another thread does not see this value.
    instance = this;
    // Activated whatever state it was laid out in, so that the main menu has a live shutter to
    // uncover.
    if (Shutter* s = shutter.get()) s->gameObject().SetActive(true);
    // Every screen starts hidden but the awards list, the consent screen and the award pop-up,
    // which stay as laid out. Hiding the win screen also sets the game-time scale back to 1.
    for (const wk::Handle<Menu>* menu :
         {&mainMenu, &stageMenu, &settingsMenu, &level1Menu, &level2Menu, &level3Menu, &level4Menu,
          &creditsMenu, &gameMenu, &pauseMenu, &rateMenu, &skipMenu, &informMenu, &winMenu,
          &halfShutter, &debugMenu, &comicsMenu, &quitMenu})
        Hide(*menu);
}

void MenuManager::Start() {
    // The main menu's Show uncovers the shutter.
    Show(mainMenu);
}

void MenuManager::HalfShutter_Show() {
    // The log lines mark when the cover was asked for, and are written even if the field is empty.
    wk::Log::Write("Half shutter SHOW");
    Show(halfShutter);
}

void MenuManager::HalfShutter_Hide() {
    wk::Log::Write("Half shutter HIDE");
    Hide(halfShutter);
}

wk::Handle<Menu> MenuManager::LevelsMenuOf(int stage) const {
    switch (stage) {
        case 1:
            return level1Menu;
        case 2:
            return level2Menu;
        case 3:
            return level3Menu;
        case 4:
            return level4Menu;
        default:
            // The null becomes an empty handle, which Show and Hide skip, so callers may pass the
            // result straight on: stage 5 shows nothing.
            return nullptr;
    }
}

WK_COMPONENT(MenuManager)
