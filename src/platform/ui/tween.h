#pragma once
// Tweens: a float driven from its current value to a target over a duration, on real time (they
// run while game time is stopped), advanced in frame step 5. Starting a tween never stops another:
// two tweens on the same value both run, each writing it every frame (the later one started
// writes last).
//
//   auto& tweens = engine.Service<wk::Tweens>();
//   tweens.Value([&] { return group.alpha; }, [&](float v) { group.alpha = v; }, 1.f, 0.5)
//       .Delay(0.2).OnComplete([] { ... }).Owner(&group);
//   tweens.MoveX(menus, targetWorldX, 0.3);
//
// The start value is read when the tween begins (after its delay). A tween whose owner is
// destroyed is dropped without another write or its completion call.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/subsystem.h"

namespace wk {

class Engine;
class GameObject;
class Tweens;

enum class Ease { Linear, OutCubic };
float Evaluate(Ease ease, float t);

using TweenId = std::uint64_t;

// Configures a tween just made; valid until the next frame.
class TweenRef {
  public:
    TweenRef(Tweens& tweens, TweenId id) : tweens_(&tweens), id_(id) {}
    TweenRef& Delay(double seconds);
    TweenRef& OnComplete(std::function<void()> fn);
    TweenRef& Owner(const Tracked* owner);
    TweenRef& SetEase(Ease ease);
    TweenId id() const { return id_; }

  private:
    Tweens* tweens_;
    TweenId id_;
};

class Tweens : public Subsystem {
  public:
    explicit Tweens(Engine& engine) : engine_(engine) {}

    TweenRef Value(std::function<float()> get, std::function<void(float)> set, float target,
                   double duration);
    // The object's world x, keeping its world y; owned by the object.
    TweenRef MoveX(GameObject& obj, float worldX, double duration);

    bool Running(TweenId id) const;
    void Kill(TweenId id);  // no completion call
    std::size_t count() const { return tweens_.size(); }

    void Animate(Engine& engine, double gameDt, double realDt) override;
    int Order() const override { return 100; }  // after animation controllers

  private:
    friend class TweenRef;
    struct Tween {
        TweenId id;
        std::function<float()> get;
        std::function<void(float)> set;
        float from = 0, to = 0;
        double duration = 0, delay = 0;
        double createdAt = 0;  // real time
        bool started = false, done = false;
        Ease ease = Ease::OutCubic;
        bool owned = false;
        std::weak_ptr<char> owner;
        std::function<void()> onComplete;
    };
    Tween* Find(TweenId id);

    Engine& engine_;
    std::vector<Tween> tweens_;
    TweenId nextId_ = 1;
};

}  // namespace wk
