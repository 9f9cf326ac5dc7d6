/*
 * Keeps onScene and the object's active state in step, and lets Close defer hiding to the
 * animation.
 */
#include "menus/menu.h"

#include "platform/core/object.h"

void Menu::Awake() {
    ani = gameObject().GetComponent<wk::Animator>();
}

void Menu::Show() {
    onScene = true;
    gameObject().SetActive(true);
}

void Menu::Hide() {
    onScene = false;
    gameObject().SetActive(false);
}

void Menu::Close() {
    // With an animator, onScene stays true until the clip's end calls a_Hide.
    if (wk::Animator* a = ani.get())
        a->SetState(1);
    else
        Hide();
}

WK_COMPONENT(Menu)
