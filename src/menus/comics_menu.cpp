#include "menus/comics_menu.h"

#include "flow/background.h"
#include "flow/game_manager.h"
#include "menus/menu_manager.h"
#include "platform/ui/canvas.h"
#include "sound/sound_manager.h"

void ComicsMenu::Describe(wk::TypeBuilder<ComicsMenu>& t) {
    DescribeMenu(t);
    t.Setting("panels", &ComicsMenu::panels);
    t.Op("BT_Next", &ComicsMenu::BT_Next).Op("sh_BT_Next", &ComicsMenu::sh_BT_Next);
}

void ComicsMenu::Awake() {
    Menu::Awake();
    if (wk::RectTransform* block = panels.get()) landscapePosition_ = block->anchoredPosition();
}

void ComicsMenu::Fit() {
    wk::RectTransform* block = panels.get();
    wk::Canvas* canvas = wk::CanvasOf(gameObject());
    if (!block || !canvas) return;
    const wk::Vec2 size = canvas->Size();
    if (size.x == fittedFor_.x && size.y == fittedFor_.y) return;
    fittedFor_ = size;
    wk::GameObject& obj = block->gameObject();
    if (size.y <= size.x) {
        block->SetAnchoredPosition(landscapePosition_);
        obj.localScale = {1, 1};
        return;
    }
    // Portrait: the full width less a margin, above the button row.
    const float margin = 30;
    const float scale = (size.x - 2 * margin) / block->sizeDelta().x;
    block->SetAnchoredPosition({0, 60});
    obj.localScale = {scale, scale};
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
