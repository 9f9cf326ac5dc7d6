#pragma once
// Animation controllers on objects: one integer parameter "state" and one clip per value (the
// file format is described in anim_controller.h).
//
//   {"type": "Animator", "controller": "Clock", "realTime": false, "speed": 1}
//
// - Setting "state" to a new value starts that value's clip from its beginning; setting the
//   current value again does nothing; a value without a clip keeps the current clip playing.
// - Advanced in frame step 5 by game time (frozen at time scale 0) or, with "realTime", by real
//   time, times "speed". Code can advance it itself with Advance(dt) (a belt with speed 0 does).
// - Each event fires exactly once when the clip time passes its time: on loop wraps too, and
//   once per pass when one long step crosses several loops. Events at 0 fire when a clip starts.
// - Disabling or deactivating resets it: "state" back to the default, the default clip from 0.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/anim/anim_controller.h"
#include "platform/anim/animated.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/core/subsystem.h"

namespace wk {

class Animator : public Component {
  public:
    ControllerRef controller;
    bool realTime = false;
    float speed = 1;

    static void Describe(TypeBuilder<Animator>& t) {
        t.Setting("controller", &Animator::controller)
            .Setting("realTime", &Animator::realTime)
            .Setting("speed", &Animator::speed)
            .Op("SetState", &Animator::SetState);
    }

    // Loads data/anim/<name>.json (throws LoadError) or takes a parsed controller; resets.
    void SetController(const std::string& name);
    void SetController(std::shared_ptr<const AnimController> data);

    void SetState(int value);
    int GetState() const { return state_; }
    // The one parameter is "state"; other names are logged and ignored.
    void SetInteger(const std::string& parameter, int value);
    int GetInteger(const std::string& parameter) const;

    // Moves the current clip on by `dt` seconds: writes the pose and fires the events passed.
    void Advance(double dt);

    // The clip playing: its state value, and how far in it is (seconds).
    bool playing() const { return clip_ != nullptr; }
    int clipState() const { return clipState_; }
    double clipTime() const { return time_; }
    // A clip that does not loop has reached its end.
    bool clipFinished() const { return clip_ && !clip_->loop && time_ >= clip_->length; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    struct Rest {
        Handle<GameObject> object;
        Vec2 position, scale;
        float rotation;
    };
    // The object a track writes, and its components that take animated values: looked up once,
    // and again only when the object's component list has changed.
    struct Target {
        Handle<GameObject> object;
        std::vector<std::pair<Component*, Animated*>> animated;
        std::uint64_t version = 0;  // of the object's component list when `animated` was found
        bool found = false;         // `animated` is for this object
        bool missingLogged = false;
    };
    void Reset();
    void StartClip(int state, const AnimClip* clip);
    void Bind();
    const Rest& RestOf(GameObject& obj);
    // Writes through every component of track `track`'s target that takes the value (`fn`
    // returns whether it did); true when one did.
    template <class Fn>
    bool ForEachAnimated(std::size_t track, GameObject& target, Fn&& fn);
    // Writes and events may reset this animator, switch its clip or destroy it: then what was
    // being played is over. A destroyed component stays in memory until the end of the frame,
    // so asking is safe, and costs no reference count.
    bool Interrupted(std::uint64_t generation) const {
        return !Alive() || generation != generation_;
    }
    void AdvanceClip(double dt);
    void ApplyPose(double t);
    // Fires the events in (from, to] ([from, to] when `fromInclusive`); false when the animator
    // was reset, switched clip or went away meanwhile.
    bool FireEvents(double from, double to, bool fromInclusive);

    int state_ = 0;
    int clipState_ = 0;
    const AnimClip* clip_ = nullptr;
    double time_ = 0;
    bool fresh_ = true;             // the clip has not moved yet: events at its start time are due
    std::uint64_t generation_ = 0;  // bumped whenever the clip restarts or changes
    std::vector<Target> targets_;   // per track of the current clip
    std::vector<Rest> rests_;
    // Controllers swapped out by an event while advancing: the clip being played belongs to
    // them, so they last until the advance is over (no reference count moves per frame).
    int advancing_ = 0;
    std::vector<std::shared_ptr<const AnimController>> retired_;
};

// Frame step 5 for every enabled animator.
class Animation : public Subsystem {
  public:
    explicit Animation(Engine&) {}
    void Animate(Engine&, double gameDt, double realDt) override;
    void Add(Animator* a);
    void Remove(Animator* a);
    std::size_t count() const { return animators_.size(); }

  private:
    std::vector<Handle<Animator>> animators_;
    std::vector<Animator*> spare_;  // the frame's copy of the list, kept for its memory
};

}  // namespace wk
