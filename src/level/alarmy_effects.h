#pragma once
// The clock's effect objects: the impact burst that follows it, and the fragments its death clip
// switches on.
#include <vector>

#include "platform/anim/animator.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/physics/body.h"

// The impact burst. The clock sets its "state" (0..3) by impact speed; its clips call SetState to
// put it back to 0.
class AlarmyFX : public wk::Component {
  public:
    static void Describe(wk::TypeBuilder<AlarmyFX>& t) { t.Op("SetState", &AlarmyFX::SetState); }
    void SetState();  // animation event
};

// The fragments of a clock that died. On first activation it flings every part and declares the
// loss half a second later.
class AlarmyPop : public wk::Component {
  public:
    std::vector<wk::Handle<wk::Body>> parts;

    static void Describe(wk::TypeBuilder<AlarmyPop>& t) { t.Setting("parts", &AlarmyPop::parts); }

    // Start, not Awake: the parts' bodies join the world while the object is being activated.
    void Start() override;

  private:
    wk::Routine c_Lose();
};
