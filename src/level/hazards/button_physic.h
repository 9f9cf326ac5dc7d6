#pragma once
// Pressure buttons and the doors they hold open. A button is pressed while any collider is
// inside its trigger zone; every frame it opens (pressed) or closes every door of its colour.
// An open door's solid colliders are switched off, so things pass through it.
//
// Animation "state": button 1 pressed, 0 released; door 1 open, 0 closed.
#include <cstdint>
#include <vector>

#include "platform/anim/animator.h"
#include "platform/core/codec.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/physics/collision.h"

enum class DeviceColor { Red = 0, Green = 1, Blue = 2 };
WK_ENUM_NAMES(DeviceColor, "Red", "Green", "Blue");

class DoorPhysic : public wk::Component {
  public:
    DeviceColor colour = DeviceColor::Red;
    wk::Handle<wk::Animator> ani;

    static void Describe(wk::TypeBuilder<DoorPhysic>& t) {
        t.Setting("colour", &DoorPhysic::colour).Op("SetState", &DoorPhysic::SetState);
    }

    // 1 open, 0 closed: the animation "state", and the door's solid colliders off while open.
    void SetState(int state);
    bool open() const { return open_; }

    void Awake() override { ani = gameObject().GetComponent<wk::Animator>(); }

  private:
    bool open_ = false;
};

class ButtonPhysic : public wk::Component {
  public:
    DeviceColor colour = DeviceColor::Red;
    std::vector<wk::Handle<wk::GameObject>> doors;  // the doors of this colour, found at creation
    int countOfContacts = 0;                        // colliders inside the zone now
    wk::Handle<wk::Animator> ani;

    static void Describe(wk::TypeBuilder<ButtonPhysic>& t) {
        t.Setting("colour", &ButtonPhysic::colour);
    }

    bool pressed() const { return state_ == 1; }

    void Awake() override;
    void Update() override;
    // Exits of what was inside come after the button left the world; it starts again empty.
    void OnDisable() override { countOfContacts = 0; }
    void OnTriggerEnter(const wk::Collision& c) override;
    void OnTriggerExit(const wk::Collision& c) override;

  private:
    void SetDoor(bool open);
    int state_ = 0;  // as shown; kept here too for a button without an animator
    // Beside each of `doors`: its door part, looked up again only when the object's components
    // change (the door is set every frame).
    struct DoorPart {
        wk::Handle<wk::GameObject> object;
        std::uint64_t version = 0;
        wk::Handle<DoorPhysic> door;
    };
    std::vector<DoorPart> doorParts_;
};
