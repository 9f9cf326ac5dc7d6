#pragma once
// The sleeping goal creature. The clock's win clip wakes it; its waking clip then wins the level.
// Animation "state": 0 asleep, 1 waking up (its clip calls Win).
#include "platform/anim/animator.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

class Monster : public wk::Component {
  public:
    wk::Handle<wk::Animator> ani;

    static void Describe(wk::TypeBuilder<Monster>& t) {
        t.Op("Wakeup", &Monster::Wakeup).Op("Win", &Monster::Win);
    }

    void Wakeup();
    void Win();  // animation event

    void Awake() override { ani = gameObject().GetComponent<wk::Animator>(); }
};
