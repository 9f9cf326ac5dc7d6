/*
 * Polls the button's state in Update and shows it as a tint and, when pressedSprite is set, a
 * swapped picture. Whether it is held comes from UiSystem, while Press checks IsInteractable and
 * fires onClick. OnDisable undoes the look.
 */
#include "platform/ui/button.h"

#include "platform/core/engine.h"
#include "platform/ui/fade_group.h"
#include "platform/ui/graphic.h"
#include "platform/ui/image.h"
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
        .Setting("pressedSprite", &Button::pressedSprite)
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
    // Without a UiSystem no button counts as held.
    auto* ui = engine().FindService<UiSystem>();
    return ui && ui->IsHeld(*this);
}

Graphic* Button::Target() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return gameObject().GetComponent<Graphic>();
}

void Button::ShowSprite(bool pressed) {
    // A target that is some other Graphic gets the tint but no picture swap.
    auto* image = dynamic_cast<Image*>(Target());
    if (!image || pressedSprite.empty()) return;
    // Whatever else gave the image its picture (code, an animation) is the new normal one.
    if (image->sprite != pressedSprite) normalSprite_ = image->sprite;
    image->sprite = pressed ? pressedSprite : normalSprite_;
}

void Button::Update() {
    // Held counts only while interactable, so a button locked in mid-press shows disabledColor and
    // its normal picture.
    bool on = IsInteractable(), down = on && held();
    if (Graphic* g = Target()) g->tint = !on ? disabledColor : down ? pressedColor : normalColor;
    ShowSprite(down);
}

void Button::OnDisable() {
    // Back to plain white, so no pressed or disabled tint stays on the graphic.
    if (Graphic* g = Target()) g->tint = Color{1, 1, 1, 1};
    ShowSprite(false);
}

WK_COMPONENT(Button)

}  // namespace wk
