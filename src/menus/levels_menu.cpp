#include "menus/levels_menu.h"

#include <string>

#include "flow/background.h"
#include "flow/game_manager.h"
#include "menus/behind_shutter.h"
#include "menus/number_from_name.h"
#include "sound/sound_manager.h"

namespace {
constexpr int kComicBackdrop = 6;
}  // namespace

void LevelsMenu::Describe(wk::TypeBuilder<LevelsMenu>& t) {
    DescribeMenu(t);
    t.Setting("title", &LevelsMenu::title)
        .Op("BT_Back", &LevelsMenu::BT_Back)
        .Op("BT_Comics", &LevelsMenu::BT_Comics)
        .Op("sh_BT_Back", &LevelsMenu::sh_BT_Back)
        .Op("sh_BT_Comics", &LevelsMenu::sh_BT_Comics);
}

void LevelsMenu::Awake() {
    Menu::Awake();
    numberOfStage = NumberFromName(gameObject().name);
    if (LocalisedText* heading = title.get())
        heading->ID = "stage_" + std::to_string(numberOfStage);
}

void LevelsMenu::Show() {
    // Read here too: the first Show comes before the screen's creation, which activation runs.
    numberOfStage = NumberFromName(gameObject().name);
    // A level started from here, and the way back to it, know the stage by this; set before the
    // level buttons are enabled, so their first look is already this stage's.
    if (GameManager* gm = GameManager::instance.get()) gm->currentStage = numberOfStage;
    Menu::Show();
    UncoverForSelection();
    Background::Set(numberOfStage);
}

bool LevelsMenu::CanClick() const {
    return PagerAllowsPress(gameObject().GetComponent<SwipeMenu>());
}

void LevelsMenu::BT_Back() {
    if (!CanClick()) return;
    SoundManager::Click();
    BehindShutter(*this, &LevelsMenu::sh_BT_Back);
}

void LevelsMenu::sh_BT_Back() {
    Hide();
    if (MenuManager* m = MenuManager::instance.get()) MenuManager::Show(m->stageMenu);
}

void LevelsMenu::BT_Comics() {
    if (!CanClick()) return;
    SoundManager::Click();
    BehindShutter(*this, &LevelsMenu::sh_BT_Comics);
}

void LevelsMenu::sh_BT_Comics() {
    Hide();
    Background::Set(kComicBackdrop);
    if (MenuManager* m = MenuManager::instance.get()) MenuManager::Show(m->comicsMenu);
}

WK_COMPONENT(LevelsMenu)
