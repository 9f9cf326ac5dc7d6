#pragma once
// The pattern of every press that changes screens: the shutter fades in, then the owner's
// callback (sh_…) swaps the screens while it covers everything. Without a shutter the callback
// runs at once; an owner gone by the end of the fade is skipped.
#include "menus/menu_manager.h"
#include "menus/swipe_menu.h"
#include "platform/core/handle.h"
#include "platform/core/object.h"

template <class C>
void BehindShutter(C& owner, void (C::*callback)()) {
    wk::Handle<C> self(&owner);
    auto run = [self, callback] {
        if (C* c = self.get()) (c->*callback)();
    };
    MenuManager* m = MenuManager::instance.get();
    if (Shutter* s = m ? m->shutter.get() : nullptr)
        s->Show(run, 0);
    else
        run();
}

// Buttons of a paged screen act only while its pager lets presses through; a screen without a
// pager always does.
inline bool PagerAllowsPress(const SwipeMenu* pager) {
    return !pager || pager->canClickButton;
}

// The pager of the screen a plate button sits on: the nearest above it.
inline wk::Handle<SwipeMenu> PagerAbove(const wk::GameObject& obj) {
    for (wk::GameObject* o = obj.parent(); o; o = o->parent())
        if (auto* pager = o->GetComponent<SwipeMenu>()) return pager;
    return nullptr;
}

// Uncovers the shutter 0.2 s after a selection screen is shown.
inline void UncoverForSelection() {
    if (MenuManager* m = MenuManager::instance.get())
        if (Shutter* s = m->shutter.get()) s->Hide(0.2f, nullptr, 0);
}
