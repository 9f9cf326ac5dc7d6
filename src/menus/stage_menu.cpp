/*
 * Shows the stage selection and handles its buttons. Each button first asks CanClick, so a press
 * that is really part of a drag neither clicks nor acts. Going back takes two steps: BT_Back hands
 * sh_BT_Back to the shutter, and that swaps this screen for the main menu.
 */
#include "menus/stage_menu.h"

#include "flow/background.h"
#include "menus/behind_shutter.h"
#include "services/links_manager.h"
#include "sound/sound_manager.h"

namespace {
constexpr int kStagesBackdrop = 5;
}  // namespace

void StageMenu::Describe(wk::TypeBuilder<StageMenu>& t) {
    DescribeMenu(t);
    t.Op("BT_Back", &StageMenu::BT_Back)
        .Op("BT_MoreGames", &StageMenu::BT_MoreGames)
        .Op("BT_Facebook", &StageMenu::BT_Facebook)
        .Op("sh_BT_Back", &StageMenu::sh_BT_Back);
}

void StageMenu::Show() {
    Menu::Show();
    UncoverForSelection();
    Background::Set(kStagesBackdrop);
}

bool StageMenu::CanClick() const {
    // The pager is looked up at each press on this same object, so StageMenu holds no handle to
    // it.
    return PagerAllowsPress(gameObject().GetComponent<SwipeMenu>());
}

void StageMenu::BT_Back() {
    if (!CanClick()) return;
    SoundManager::Click();
    BehindShutter(*this, &StageMenu::sh_BT_Back);
}

void StageMenu::sh_BT_Back() {
    Hide();
    if (MenuManager* m = MenuManager::instance.get()) MenuManager::Show(m->mainMenu);
}

void StageMenu::BT_MoreGames() {
    if (!CanClick()) return;
    SoundManager::Click();
    if (LinksManager* links = LinksManager::instance.get()) links->MoreGames();
}

void StageMenu::BT_Facebook() {
    if (!CanClick()) return;
    SoundManager::Click();
    if (LinksManager* links = LinksManager::instance.get()) links->Facebook();
}

WK_COMPONENT(StageMenu)
