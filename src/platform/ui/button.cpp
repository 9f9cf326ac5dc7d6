#include "platform/ui/button.h"

#include "platform/core/engine.h"
#include "platform/ui/fade_group.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_system.h"

namespace wk {

void Button::Describe(TypeBuilder<Button>& t) {
    t.Setting("interactable", &Button::interactable)
        .Setting("onClick", &Button::onClick)
        .Setting("normalColor", &Button::normalColor)
        .Setting("pressedColor", &Button::pressedColor)
        .Setting("disabledColor", &Button::disabledColor)
        .Setting("pressedScale", &Button::pressedScale)
        .Setting("targetGraphic", &Button::targetGraphic)
        .Op("Press", &Button::PressOp);
}

bool Button::IsInteractable() const {
    return interactable && isActiveAndEnabled() && FadeGroup::On(gameObject()).interactable;
}

bool Button::Press() {
    if (!IsInteractable()) return false;
    onClick.Fire();
    return true;
}

bool Button::held() const {
    auto* ui = engine().FindService<UiSystem>();
    return ui && ui->IsHeld(*this);
}

Graphic* Button::Target() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return gameObject().GetComponent<Graphic>();
}

void Button::Update() {
    if (Graphic* g = Target())
        g->tint = !IsInteractable() ? disabledColor : held() ? pressedColor : normalColor;
}

void Button::OnDisable() {
    if (Graphic* g = Target()) g->tint = Color{1, 1, 1, 1};
}

WK_COMPONENT(Button)

}  // namespace wk
