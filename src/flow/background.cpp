/*
 * Switches backdrops by hiding all of them, then activating one; Awake publishes the instance that
 * Set goes through and shows index 0.
 */
#include "flow/background.h"

void Background::Describe(wk::TypeBuilder<Background>& t) {
    t.Setting("backgrounds", &Background::backgrounds);
}

void Background::Awake() {
    instance = this;
    Show(0);
}

void Background::Set(int stage) {
    if (Background* b = instance.get()) b->Show(stage);
}

void Background::Show(int index) {
    for (auto& b : backgrounds)
        if (wk::GameObject* o = b.get()) o->SetActive(false);
    // Tested after the hiding loop, so -1 still clears the old backdrop.
    if (index < 0 || index >= static_cast<int>(backgrounds.size())) return;
    if (wk::GameObject* o = backgrounds[static_cast<std::size_t>(index)].get()) o->SetActive(true);
}

WK_COMPONENT(Background)
