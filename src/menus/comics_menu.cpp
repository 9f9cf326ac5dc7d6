/*
 * Leads from the comic into level 1. Show uncovers the shutter, BT_Next covers it again, and
 * sh_BT_Next swaps background, screen, level and music once it has closed.
 */
#include "menus/comics_menu.h"

#include "flow/background.h"
#include "flow/game_manager.h"
#include "menus/menu_manager.h"
#include "sound/sound_manager.h"

void ComicsMenu::Describe(wk::TypeBuilder<ComicsMenu>& t) {
    DescribeMenu(t);
    t.Op("BT_Next", &ComicsMenu::BT_Next).Op("sh_BT_Next", &ComicsMenu::sh_BT_Next);
}

void ComicsMenu::Show() {
    Menu::Show();
    if (MenuManager* menus = MenuManager::instance.get())
        if (Shutter* s = menus->shutter.get()) s->Hide(0, nullptr, 0);
}

void ComicsMenu::BT_Next() {
    SoundManager::Click();
    MenuManager* menus = MenuManager::instance.get();
    Shutter* s = menus ? menus->shutter.get() : nullptr;
    if (!s) return;
    // The callback runs after the fade, when this menu may already be gone; the handle then tests
    // false and the swap is skipped, where a raw pointer would dangle.
    wk::Handle<ComicsMenu> self(this);
    s->Show(
        [self] {
            if (self) self->sh_BT_Next();
        },
        0);
}

void ComicsMenu::sh_BT_Next() {
    Background::Set(1);
    if (MenuManager* menus = MenuManager::instance.get()) MenuManager::Show(menus->gameMenu);
    if (GameManager* game = GameManager::instance.get()) game->LoadLevel(1);
    if (SoundManager* sound = SoundManager::instance.get()) sound->PlayMusic("gameMusic", true);
    Hide();
}

WK_COMPONENT(ComicsMenu)
