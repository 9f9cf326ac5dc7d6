#pragma once
// Breakable elements: the blocks the player taps. Ice and sand vanish in a burst; wood stays and
// only sounds when struck. The base owns the level's first counting tap, which starts the
// countdown (other tappables, like the conveyor belt, derive from it and replace its handler).
#include "platform/core/object.h"
#include "platform/core/prefab.h"
#include "platform/core/registry.h"
#include "platform/physics/body.h"
#include "platform/physics/collision.h"

class Elements : public wk::Component {
  public:
    wk::Handle<wk::Body> rb;

    static void Describe(wk::TypeBuilder<Elements>& t) { t.Tappable(); }

    void Awake() override { rb = gameObject().GetComponent<wk::Body>(); }
    // The first-tap rule. Deliberately ignores canTap: a tap on wood counts even during the
    // clock's opening.
    void OnTap() override;

  protected:
    // Contact sound of the block when it strikes something faster than 2 units/s.
    void ContactSound(const char* sound) const;
};

// Taps away; "break_ice", and "contact_ice" on hard contacts.
class Ice : public Elements {
  public:
    wk::PrefabRef burst_fx;

    static void Describe(wk::TypeBuilder<Ice>& t) {
        t.Setting("burst_fx", &Ice::burst_fx).Tappable();
    }

    void OnTap() override;
    void OnCollisionEnter(const wk::Collision&) override { ContactSound("contact_ice"); }
};

// Taps away; "break_sand" and one step of the "Sand" achievement. No contact sound.
class Sand : public Elements {
  public:
    wk::PrefabRef burst_fx;

    static void Describe(wk::TypeBuilder<Sand>& t) {
        t.Setting("burst_fx", &Sand::burst_fx).Tappable();
    }

    void OnTap() override;
};

// Never removed; its tap is the plain first-tap rule. "contact_wood" on hard contacts.
class Wood : public Elements {
  public:
    static void Describe(wk::TypeBuilder<Wood>& t) { t.Tappable(); }

    void OnCollisionEnter(const wk::Collision&) override { ContactSound("contact_wood"); }
};

// Places a copy of `burst` at the object's position, removed after a second.
void DoCloud(wk::GameObject& at, const wk::PrefabRef& burst);
