/*
 * Buttons count the colliders in their zone and push the resulting state to their doors each
 * frame. Doors are gathered once in Awake, and a door switches its colliders only when its state
 * changes.
 */
#include "level/hazards/button_physic.h"

#include <algorithm>

#include "level/level_context.h"
#include "level/mechanisms/play_support.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "services/social_manager.h"

namespace {
// Walks the whole child tree and skips triggers, so zones on a door keep working while it is open.
void SetSolidColliders(wk::GameObject& obj, bool enabled) {
    for (auto* c : obj.GetComponents<wk::Collider>())
        if (!c->isTrigger()) c->SetEnabled(enabled);
    for (auto& child : obj.children()) SetSolidColliders(*child, enabled);
}
}  // namespace

void DoorPhysic::SetState(int state) {
    if (wk::Animator* a = ani.get()) a->SetState(state);
    const bool open = state == 1;
    // Buttons call this every frame; returning here avoids walking the collider tree each time.
    if (open == open_) return;
    open_ = open;
    SetSolidColliders(gameObject(), !open);
}

void ButtonPhysic::Awake() {
    ani = gameObject().GetComponent<wk::Animator>();
    doors.clear();
    engine().ForEachObject([this](wk::GameObject& o) {
        for (auto* door : o.GetComponents<DoorPhysic>())
            if (door->colour == colour) {
                doors.emplace_back(&o);
                // One entry per object is enough, even if several of its doors match.
                break;
            }
    });
}

void ButtonPhysic::OnTriggerEnter(const wk::Collision& c) {
    if (!OwnZone(c)) return;
    if (InsideGame()) {
        if (SocialManager* social = SocialManager::instance.get())
            social->ReportAchievemnt("Button");
    }
    ++countOfContacts;
}

void ButtonPhysic::OnTriggerExit(const wk::Collision& c) {
    if (!OwnZone(c)) return;
    // Held at 0 because OnDisable clears the count before the exits of what was inside arrive.
    countOfContacts = std::max(0, countOfContacts - 1);
}

void ButtonPhysic::SetDoor(bool open) {
    // Keeps the cache parallel to doors; a new entry is empty, so its first use does the lookup.
    doorParts_.resize(doors.size());
    for (std::size_t i = 0; i < doors.size(); ++i) {
        wk::GameObject* o = doors[i].get();
        if (!o) continue;
        DoorPart& part = doorParts_[i];
        if (part.object.get() != o || part.version != o->componentsVersion()) {
            part = {o, o->componentsVersion(), o->GetComponent<DoorPhysic>()};
        }
        if (DoorPhysic* door = part.door.get()) door->SetState(open ? 1 : 0);
    }
}

void ButtonPhysic::Update() {
    const bool isPressed = countOfContacts >= 1;
    SetDoor(isPressed);  // every frame, not only on change
    // With one contact and 0 shown, the button goes to 1 and sounds; the next frame shows 1, so
    // nothing repeats.
    const int shown = ani ? ani->GetState() : state_;
    if (isPressed && shown == 0) {
        state_ = 1;
        ShowState(ani, 1);
        PlayMechanismFx("physic_button_1");
    } else if (!isPressed && shown == 1) {
        state_ = 0;
        ShowState(ani, 0);
        PlayMechanismFx("physic_button_2");
    }
}

WK_COMPONENT(DoorPhysic)
WK_COMPONENT(ButtonPhysic)
