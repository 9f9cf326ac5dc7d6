/*
 * Contact callbacks count contacts, aim the impact burst and handle deadly hits, while the win is
 * decided in Update from the two counts. Both endings turn the clock upright, make its body static
 * and set an animation state. The outcome is passed on later, when the clip calls Win, Lose or
 * DoPop. Other objects are reached through handles or lookups that may come back empty, so each
 * use is checked.
 */
#include "level/alarmy.h"

#include <algorithm>

#include "level/impact_rules.h"
#include "level/level_context.h"
#include "level/monster.h"
#include "level/universe.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "services/social_manager.h"

void Alarmy::Awake() {
    rb = gameObject().GetComponent<wk::Body>();
    ani = gameObject().GetComponent<wk::Animator>();
}

void Alarmy::LetsPlay() {
    if (Universe* u = Universe::instance.get()) u->canTap = true;
}

void Alarmy::Win() {
    if (Monster* m = engine().FindObjectOfType<Monster>()) m->Wakeup();
}

void Alarmy::Lose() {
    if (Universe* u = Universe::instance.get()) u->isLose = true;
}

void Alarmy::DoPop() {
    if (FX) FX->SetActive(true);
}

void Alarmy::Update() {
    Universe* u = Universe::instance.get();
    // A dead clock never wins: the spike it died on is "something to rest on" too.
    if (floorCollided > 0 && monsterCollided > 0 && !isWin && !isDead) {
        // Latches, so this block runs once, while the camera glide below runs on each later frame.
        isWin = true;
        if (u) {
            u->canTap = false;
            u->timerStop = true;
        }
        if (rb) {
            rb->SetRotation(0);
            rb->SetKind(wk::BodyKind::Static);
        } else {
            gameObject().SetRotation(0);
        }
        if (ani) ani->SetState(kWon);
    }
    if (isWin) GlideCamera();
    // Applied every frame, not only on a bounce, so the burst holds the angle of the last contact.
    if (alarmy_fx) alarmy_fx->SetRotation(localRotFX);
}

void Alarmy::GlideCamera() {
    Universe* u = Universe::instance.get();
    if (!u) return;
    // Frame-rate dependent on purpose: the glide eases in over the frames until the win screen
    // freezes game time.
    float t = std::clamp(static_cast<float>(engine().time().deltaTime), 0.f, 1.f);
    // The Universe component sits on the camera's object, so moving that object moves the view.
    wk::GameObject& cam = u->gameObject();
    wk::Vec2 clock = gameObject().Position();
    wk::Vec2 target{clock.x - 1, clock.y + 2};
    wk::Vec2 p = cam.Position();
    // Covers the fraction t of what is left: with t = 0.02 and 5 units to go it moves 0.1, then
    // 0.098. The clamp to 1 keeps a long frame from overshooting.
    cam.SetPosition(p + (target - p) * t);
    cam.z += (-10.f - cam.z) * t;
    if (auto* camera = cam.GetComponent<wk::Camera>()) camera->size += (3.5f - camera->size) * t;
}

// Does not declare the loss itself; the clip started by the state does that through Lose or DoPop.
void Alarmy::Die(int state, bool electrocuted) {
    isDead = true;
    if (Universe* u = Universe::instance.get()) u->canTap = false;
    if (electrocuted && InsideGame()) {
        if (SocialManager* social = SocialManager::instance.get())
            social->ReportAchievemnt("Dogged");
    }
    if (rb) {
        rb->SetRotation(0);
        rb->SetKind(wk::BodyKind::Static);
    } else {
        gameObject().SetRotation(0);
    }
    if (ani) ani->SetState(state);
    if (auto* collider = gameObject().GetComponent<wk::Collider>()) collider->SetTrigger(true);
}

// Uses only the first contact point, as an offset from the clock's position; a collision without
// points gives 0.
float Alarmy::DoFX(const wk::Collision& c) const {
    if (c.points.empty()) return 0;
    wk::Vec2 me = gameObject().Position();
    double dx = static_cast<double>(c.points.front().x) - static_cast<double>(me.x);
    double dy = static_cast<double>(c.points.front().y) - static_cast<double>(me.y);
    return AlarmyBurstAngle(dx, dy);
}

void Alarmy::OnCollisionEnter(const wk::Collision& c) {
    if (c.otherColliderTag == "spyke") {
        Die(kSpiked, false);
    } else if (c.otherObjectTag == "electricity") {
        Die(kElectrocuted, true);
    } else {
        float speed = rb ? rb->velocity().Length() : 0.f;
        if (auto band = AlarmyImpactBand(speed)) {
            if (alarmy_fx)
                if (auto* fxAni = alarmy_fx->GetComponent<wk::Animator>())
                    fxAni->SetState(band->state);
            PlayLevelSfx(band->sound);
        }
        // Updated on every harmless contact, even one too weak for an impact band.
        localRotFX = DoFX(c);
    }
    // The same test as in OnCollisionExit, so an enter and its exit cancel out.
    if (c.otherColliderTag != "monster") ++floorCollided;
}

void Alarmy::OnCollisionExit(const wk::Collision& c) {
    if (c.otherColliderTag != "monster") --floorCollided;
}

void Alarmy::OnTriggerEnter(const wk::Collision& c) {
    const std::string& tag = c.otherColliderTag;
    if (tag == "monster") {
        // Entering the zone in mid-air is not yet a win: Update waits until floorCollided is above
        // 0 as well.
        ++monsterCollided;
    } else if (tag == "electricity") {
        Die(kElectrocuted, true);
    } else if (tag == "coffee") {
        if (Universe* u = Universe::instance.get()) u->isCollectedCoffee = true;
        if (wk::GameObject* coffee = c.otherColliderObject.get())
            if (auto* coffeeAni = coffee->GetComponent<wk::Animator>()) coffeeAni->SetState(1);
    }
}

WK_COMPONENT(Alarmy)
