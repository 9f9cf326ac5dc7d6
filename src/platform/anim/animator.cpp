#include "platform/anim/animator.h"

#include <algorithm>

#include "platform/anim/animated.h"
#include "platform/core/engine.h"
#include "platform/core/event.h"
#include "platform/core/log.h"

namespace wk {
namespace {
// Same slack as the engine's waits: 0.1 + 0.2 must reach an event at 0.3.
constexpr double kEps = 1e-9;
// A long step over a very short loop fires each event once per pass, up to this many passes.
constexpr int kMaxPasses = 1000;
}  // namespace

template <class Fn>
bool Animator::ForEachAnimated(std::size_t track, GameObject& target, Fn&& fn) {
    Target& t = targets_[track];
    if (!t.found || t.version != target.componentsVersion()) {
        t.animated.clear();
        for (auto& c : target.components())
            if (auto* a = dynamic_cast<Animated*>(c.get())) t.animated.emplace_back(c.get(), a);
        t.version = target.componentsVersion();
        t.found = true;
    }
    // By index: a write that restarts this animator rebinds its targets.
    const std::uint64_t gen = generation_;
    bool taken = false;
    for (std::size_t i = 0; gen == generation_ && i < targets_[track].animated.size(); ++i) {
        auto [c, a] = targets_[track].animated[i];
        if (c->Alive()) taken = fn(*a) || taken;
    }
    return taken;
}

void Animator::SetController(const std::string& name) {
    SetController(ControllerLibrary::Get(name));
    controller.name = name;
}

void Animator::SetController(std::shared_ptr<const AnimController> data) {
    controller.name = data ? data->name : "";
    if (advancing_ > 0 && controller.data) retired_.push_back(std::move(controller.data));
    controller.data = std::move(data);
    rests_.clear();
    Reset();
}

void Animator::SetState(int value) {
    if (value == state_) return;
    state_ = value;
    if (!controller.data) return;
    if (const AnimClip* c = controller.data->Find(value)) StartClip(value, c);
}

void Animator::SetInteger(const std::string& parameter, int value) {
    if (parameter != "state") {
        Log::Write("Animator " + gameObject().name + ": no parameter \"" + parameter + "\"");
        return;
    }
    SetState(value);
}

int Animator::GetInteger(const std::string& parameter) const {
    return parameter == "state" ? state_ : 0;
}

void Animator::Awake() {
    Reset();
}

void Animator::OnEnable() {
    engine().Service<Animation>().Add(this);
}

void Animator::OnDisable() {
    if (Animation* a = engine().FindService<Animation>()) a->Remove(this);
    Reset();
}

void Animator::Reset() {
    const AnimController* data = controller.data.get();
    state_ = data ? data->defaultState : 0;
    StartClip(state_, data ? data->Find(state_) : nullptr);
}

void Animator::StartClip(int state, const AnimClip* clip) {
    clipState_ = state;
    clip_ = clip;
    time_ = 0;
    fresh_ = true;
    ++generation_;
    Bind();
}

void Animator::Bind() {
    targets_.clear();
    if (!clip_) return;
    for (const AnimTrack& t : clip_->tracks) {
        Target& slot = targets_.emplace_back();
        slot.object = gameObject().Find(t.target);
    }
}

const Animator::Rest& Animator::RestOf(GameObject& obj) {
    for (auto& r : rests_)
        if (r.object.get() == &obj) return r;
    std::erase_if(rests_, [](const Rest& r) { return !r.object; });
    rests_.push_back(
        {Handle<GameObject>(&obj), obj.localPosition, obj.localScale, obj.localRotation});
    return rests_.back();
}

void Animator::Advance(double dt) {
    if (!clip_) return;
    // An event may swap the controller: the clip's data stays until the advance is over.
    ++advancing_;
    AdvanceClip(dt);
    if (--advancing_ == 0) retired_.clear();
}

void Animator::AdvanceClip(double dt) {
    const std::uint64_t gen = generation_;
    const AnimClip& c = *clip_;
    if (!(dt > 0)) {
        // Frozen: a clip just started still shows its first pose, and its start events wait.
        if (fresh_) ApplyPose(0);
        return;
    }
    double from = time_;
    bool inclusive = fresh_;
    fresh_ = false;

    if (!c.loop || c.length <= 0) {
        double to = std::min(from + dt, c.length);
        time_ = to;
        ApplyPose(to);
        if (Interrupted(gen)) return;
        FireEvents(from, to, inclusive);
        return;
    }

    // Looping: the pose at the end of the step, then the events pass by pass.
    double end = from + dt;
    int passes = 0;
    double last = end;
    while (last >= c.length && passes < kMaxPasses) {
        last -= c.length;
        ++passes;
    }
    if (last >= c.length) last = std::fmod(last, c.length);
    time_ = last;
    ApplyPose(last);
    if (Interrupted(gen)) return;
    double segFrom = from;
    for (int p = 0; p < passes; ++p) {
        if (!FireEvents(segFrom, c.length, inclusive)) return;
        segFrom = 0;
        inclusive = true;  // the next pass starts at 0: its events at 0 are due
    }
    FireEvents(segFrom, last, inclusive);
}

bool Animator::FireEvents(double from, double to, bool fromInclusive) {
    if (!clip_ || clip_->events.empty()) return true;
    const AnimClip* clip = clip_;
    const std::uint64_t gen = generation_;
    for (std::size_t i = 0; i < clip->events.size(); ++i) {
        const AnimEvent& e = clip->events[i];
        if (e.time > to + kEps) break;
        if (!fromInclusive && e.time <= from + kEps) continue;
        wk::CallOperation(gameObject(), e.op, e.arg);
        if (Interrupted(gen)) return false;
    }
    return true;
}

void Animator::ApplyPose(double t) {
    if (!clip_) return;
    const std::uint64_t gen = generation_;
    const AnimClip* clip = clip_;
    for (std::size_t i = 0; i < clip->tracks.size() && i < targets_.size(); ++i) {
        const AnimTrack& track = clip->tracks[i];
        GameObject* target = targets_[i].object.get();
        if (!target) {
            // Children made after the clip started are picked up here.
            Target& slot = targets_[i];
            target = gameObject().Find(track.target);
            slot.object = target;
            slot.found = false;
            if (!target) {
                if (!slot.missingLogged)
                    Log::Write("Animator " + gameObject().name + ": no object \"" + track.target +
                               "\" for track " + std::to_string(i) + " of clip " +
                               std::to_string(clipState_));
                slot.missingLogged = true;
                continue;
            }
        }
        std::array<float, 4> v;
        const AnimKey& key = track.Sample(t, v);
        switch (track.property) {
            case AnimProperty::Offset: {
                Vec2 off{v[0], v[1]};
                if (!ForEachAnimated(i, *target, [&](Animated& a) { return a.AnimateOffset(off); }))
                    target->localPosition = RestOf(*target).position + off;
                break;
            }
            case AnimProperty::Scale: {
                Vec2 rest = RestOf(*target).scale;
                target->localScale = {rest.x * v[0], rest.y * v[1]};
                break;
            }
            case AnimProperty::Rotation:
                target->localRotation = RestOf(*target).rotation + v[0];
                break;
            case AnimProperty::Color: {
                Color col{v[0], v[1], v[2], v[3]};
                ForEachAnimated(i, *target, [&](Animated& a) { return a.AnimateColor(col); });
                break;
            }
            case AnimProperty::Alpha:
                ForEachAnimated(i, *target, [&](Animated& a) { return a.AnimateAlpha(v[0]); });
                break;
            case AnimProperty::Sprite:
                ForEachAnimated(i, *target,
                                [&](Animated& a) { return a.AnimateSprite(key.sprite); });
                break;
            case AnimProperty::Active:
                target->SetActive(v[0] > 0.5f);
                break;
        }
        // Writing may deactivate this object (and so reset it) or destroy things.
        if (Interrupted(gen)) return;
    }
}

void Animation::Add(Animator* a) {
    for (auto& h : animators_)
        if (h.get() == a) return;
    animators_.emplace_back(a);
}

void Animation::Remove(Animator* a) {
    std::erase_if(animators_, [a](const Handle<Animator>& h) { return !h || h.get() == a; });
}

void Animation::Animate(Engine&, double gameDt, double realDt) {
    // A copy: events may enable, disable or destroy animators. Plain pointers: one destroyed
    // during the pass is still in memory (the engine frees it at the end of the frame) and says
    // so. The copy's memory is kept from frame to frame (taken out first, should an event ever
    // run a frame within this one).
    std::vector<Animator*> snapshot;
    snapshot.swap(spare_);
    snapshot.clear();
    for (auto& h : animators_) snapshot.push_back(h.get());
    for (Animator* a : snapshot) {
        if (!a || !a->Alive() || !a->isActiveAndEnabled()) continue;
        a->Advance((a->realTime ? realDt : gameDt) * a->speed);
    }
    snapshot.clear();
    spare_.swap(snapshot);
    std::erase_if(animators_, [](const Handle<Animator>& h) { return !h; });
}

}  // namespace wk

namespace wk {
WK_COMPONENT(Animator)
}  // namespace wk
