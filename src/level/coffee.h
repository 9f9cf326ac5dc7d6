#pragma once
// The coffee cup behind the second star. The clock sets its "state" to 1 when it enters the
// cup's zone (tag "coffee"); the pickup clip calls Collect.
#include "platform/anim/animator.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

class Coffee : public wk::Component {
  public:
    wk::Handle<wk::Animator> ani;

    static void Describe(wk::TypeBuilder<Coffee>& t) { t.Op("Collect", &Coffee::Collect); }

    void Collect();  // animation event
    void Awake() override;
};
