#pragma once
// The alarm clock: a round dynamic body the player never moves directly. Its contacts decide the
// win (it reached the monster's zone and rests on something), the loss (spikes, electricity) and
// the coffee pickup; each bounce shows an impact burst pointing at the contact and plays a sound.
//
// Animation "state" (set by code): 2 electrocuted, 3 won, 4 spiked. Its clips call LetsPlay (play
// may begin), Win (state 3), and Lose or DoPop (states 2 and 4).
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/physics/body.h"
#include "platform/physics/collision.h"

class Alarmy : public wk::Component {
  public:
    // --- settings
    wk::Handle<wk::GameObject> FX;         // the fragments (AlarmyPop), inactive until DoPop
    wk::Handle<wk::GameObject> alarmy_fx;  // the impact burst (AlarmyFX and an animator)

    // --- state
    wk::Handle<wk::Body> rb;
    wk::Handle<wk::Animator> ani;
    bool isWin = false;       // the win contact happened (the level's win comes from the monster)
    float localRotFX = 0;     // world rotation of the burst, degrees about z; set at each bounce
    int monsterCollided = 0;  // entries into the monster's zone; never decreases
    int floorCollided = 0;    // current solid contacts with anything not tagged "monster"
    bool isDead = false;      // spiked or electrocuted: stays so until the level reloads

    static constexpr int kElectrocuted = 2, kWon = 3, kSpiked = 4;

    static void Describe(wk::TypeBuilder<Alarmy>& t) {
        t.Setting("FX", &Alarmy::FX)
            .Setting("alarmy_fx", &Alarmy::alarmy_fx)
            .Op("LetsPlay", &Alarmy::LetsPlay)
            .Op("Win", &Alarmy::Win)
            .Op("Lose", &Alarmy::Lose)
            .Op("DoPop", &Alarmy::DoPop);
    }

    // --- animation events
    void LetsPlay();
    void Win();
    void Lose();
    void DoPop();

    void Awake() override;
    void Update() override;
    void OnCollisionEnter(const wk::Collision& c) override;
    void OnCollisionExit(const wk::Collision& c) override;
    void OnTriggerEnter(const wk::Collision& c) override;

  private:
    float DoFX(const wk::Collision& c) const;
    // Spikes and electricity: the clock stops where it is and only reports overlaps from now on.
    void Die(int state, bool electrocuted);
    void GlideCamera();
};
