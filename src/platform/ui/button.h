#pragma once
// A button: a press (down, then up over the same button) fires onClick — the bound targets of
// the scene, then the listeners code added. The look follows the state: its graphic is tinted
// with normalColor, pressedColor while held, disabledColor when it does not accept presses.
// With a pressedSprite, a held button also shows that picture on its Image (a drawn pressed
// plate) and its own picture again on release; a disabled one keeps its own picture.
#include <string>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"

namespace wk {

class Graphic;

class Button : public Component {
  public:
    static void Describe(TypeBuilder<Button>& t);

    bool interactable = true;
    Event onClick;
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float pressedScale = 1;         // drawn this much smaller while held
    Handle<Graphic> targetGraphic;  // none: the graphic on the button's own object
    std::string pressedSprite;      // empty: the picture does not change while held

    // Its own flag and every fade group above it allow presses, and it is active.
    bool IsInteractable() const;
    // A completed press, as if by the pointer: fires onClick when interactable. True if it did.
    bool Press();
    bool held() const;

    void Update() override;
    void OnDisable() override;

  private:
    void PressOp() { Press(); }
    Graphic* Target() const;
    void ShowSprite(bool pressed);

    std::string normalSprite_;  // the Image's own picture, taken back on release
};

}  // namespace wk
