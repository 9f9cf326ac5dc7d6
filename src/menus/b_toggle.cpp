/*
 * Stores the flag and mirrors it onto the dot through Apply.
 */
#include "menus/b_toggle.h"

bool BToggle::isOn() {
    Apply();
    return isOn_;
}

void BToggle::isOn(bool value) {
    isOn_ = value;
    Apply();
}

void BToggle::Apply() {
    if (wk::GameObject* t = toggle.get()) t->SetActive(isOn_);
}

WK_COMPONENT(BToggle)
