/*
 * Folds the enabled groups from an object up to its root into one effect. Alphas multiply and
 * flags combine with AND, so order does not matter: two groups at 0.5 give 0.25.
 */
#include "platform/ui/fade_group.h"

#include <algorithm>

#include "platform/core/object.h"

namespace wk {

FadeGroup::Effect FadeGroup::Apply(Effect above, const GameObject& obj) {
    for (auto* g : obj.GetComponents<FadeGroup>()) {
        if (!g->enabled()) continue;
        above.alpha *= std::clamp(g->alpha, 0.f, 1.f);
        above.interactable = above.interactable && g->interactable;
        above.blocksRaycasts = above.blocksRaycasts && g->blocksRaycasts;
    }
    return above;
}

FadeGroup::Effect FadeGroup::On(const GameObject& obj) {
    Effect e;
    for (const GameObject* o = &obj; o; o = o->parent()) e = Apply(e, *o);
    return e;
}

WK_COMPONENT(FadeGroup)

}  // namespace wk
