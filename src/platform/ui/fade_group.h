#pragma once
// Fades and locks a whole subtree: the opacity multiplies down the tree, `interactable` off
// disables every button below, `blocksRaycasts` off lets presses fall through the subtree to
// whatever lies beneath (another canvas or the level).
#include "platform/anim/animated.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace wk {

class FadeGroup : public Component, public Animated {
  public:
    static void Describe(TypeBuilder<FadeGroup>& t) {
        t.Setting("alpha", &FadeGroup::alpha)
            .Setting("interactable", &FadeGroup::interactable)
            .Setting("blocksRaycasts", &FadeGroup::blocksRaycasts);
    }

    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;

    // The "alpha" animation track fades the subtree.
    bool AnimateAlpha(float a) override {
        alpha = a;
        return true;
    }

    // The effect of every enabled group on `obj` and above it (up to the root).
    struct Effect {
        float alpha = 1;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    static Effect On(const GameObject& obj);
    // Combines one object's own groups into an effect coming from above.
    static Effect Apply(Effect above, const GameObject& obj);
};

}  // namespace wk
