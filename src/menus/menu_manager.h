#pragma once
// The menu registry: one field per screen plus the shutter and the award pop-up, all set in the
// scene. Every piece of code reaches every screen through MenuManager::instance and these fields;
// a field left empty (a screen not in the scene) is skipped wherever it is used.
//
//   {"type": "MenuManager", "shutter": "Shutter", "mainMenu": "Canvas/MainMenu", ...}
#include "menus/menu.h"
#include "menus/shutter.h"
#include "platform/core/handle.h"
#include "platform/core/registry.h"

class AwardGUI;  // the award pop-up, not a menu

class MenuManager : public wk::Component {
  public:
    static inline thread_local wk::Handle<MenuManager> instance;

    wk::Handle<Shutter> shutter;
    wk::Handle<Menu> mainMenu;
    wk::Handle<Menu> settingsMenu;
    wk::Handle<Menu> creditsMenu;
    wk::Handle<Menu> rateMenu;
    wk::Handle<Menu> awardsMenu;
    wk::Handle<Menu> stageMenu;
    wk::Handle<Menu> level1Menu;
    wk::Handle<Menu> level2Menu;
    wk::Handle<Menu> level3Menu;
    wk::Handle<Menu> level4Menu;
    wk::Handle<Menu> gameMenu;
    wk::Handle<Menu> pauseMenu;
    wk::Handle<Menu> skipMenu;
    wk::Handle<Menu> informMenu;
    wk::Handle<Menu> winMenu;
    wk::Handle<Menu> halfShutter;
    wk::Handle<Menu> comicsMenu;
    wk::Handle<Menu> quitMenu;
    wk::Handle<Menu> gdprMenu;
    wk::Handle<Menu> debugMenu;
    wk::Handle<AwardGUI> awardGUI;

    static void Describe(wk::TypeBuilder<MenuManager>& t);
    void Awake() override;
    void Start() override;

    void HalfShutter_Show();
    void HalfShutter_Hide();

    // The level selection of a stage (1-4): level1Menu … level4Menu; empty for any other stage.
    wk::Handle<Menu> LevelsMenuOf(int stage) const;

    // Through the virtual slots; an empty field does nothing.
    static void Show(const wk::Handle<Menu>& menu) {
        if (Menu* m = menu.get()) m->Show();
    }
    static void Hide(const wk::Handle<Menu>& menu) {
        if (Menu* m = menu.get()) m->Hide();
    }
};
