#include "level/coffee.h"

#include "level/level_context.h"
#include "menus/game_menu.h"

void Coffee::Awake() {
    ani = gameObject().GetComponent<wk::Animator>();
    // The bar's coffee indicator shows in a level that has a coffee.
    if (GameMenu* bar = InsideGame() ? GameMenu::Current() : nullptr)
        if (wk::GameObject* item = bar->item.get()) item->SetActive(true);
}

void Coffee::Collect() {
    if (GameMenu* bar = InsideGame() ? GameMenu::Current() : nullptr)
        if (wk::GameObject* item = bar->item.get())
            if (auto* a = item->GetComponent<wk::Animator>()) a->SetState(1);
}

WK_COMPONENT(Coffee)
