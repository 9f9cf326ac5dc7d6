#pragma once
// Level taps: a press the interface did not take (it asks first, at priority 0) goes through the
// level view to the world and taps the topmost collider under it (PhysicsWorld::TapAtWorld).
#include "platform/core/input.h"

namespace wk {

class Engine;
class PhysicsWorld;

class LevelTaps final : public PointerHandler {
  public:
    static constexpr int kPriority = 100;
    LevelTaps(Engine& engine, PhysicsWorld& world);
    ~LevelTaps() override;
    LevelTaps(const LevelTaps&) = delete;
    LevelTaps& operator=(const LevelTaps&) = delete;

    bool OnPointer(const PointerEvent& e) override;

  private:
    Engine& engine_;
    PhysicsWorld& world_;
};

}  // namespace wk
