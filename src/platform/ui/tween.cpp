/*
 * Steps float tweens on real time and writes each value through a setter. Value appends a tween to
 * one vector and hands back a TweenRef, which holds an id, not a pointer, because the vector can
 * move its elements as it grows. Animate reads the start value once the delay is over, writes an
 * eased value per frame, and finishes by writing the exact target and calling onComplete.
 * Finished, killed and orphaned tweens are only flagged done, then erased together at the end of
 * Animate.
 */
#include "platform/ui/tween.h"

#include <algorithm>

#include "platform/core/engine.h"

namespace wk {

float Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.f, 1.f);
    if (ease == Ease::Linear) return t;
    // OutCubic starts fast and slows towards the end: t = 0.5 gives u = 0.5 and 1 - 0.125 = 0.875.
    float u = 1 - t;
    return 1 - u * u * u;
}

TweenRef& TweenRef::Delay(double seconds) {
    if (auto* t = tweens_->Find(id_)) t->delay = std::max(0.0, seconds);
    return *this;
}

TweenRef& TweenRef::OnComplete(std::function<void()> fn) {
    if (auto* t = tweens_->Find(id_)) t->onComplete = std::move(fn);
    return *this;
}

TweenRef& TweenRef::Owner(const Tracked* owner) {
    if (auto* t = tweens_->Find(id_)) {
        // An empty weak_ptr also reports expired, so this flag tells a tween without an owner from
        // one whose owner is gone.
        t->owned = owner != nullptr;
        t->owner = owner ? owner->LifeToken() : std::weak_ptr<char>{};
    }
    return *this;
}

TweenRef& TweenRef::SetEase(Ease ease) {
    if (auto* t = tweens_->Find(id_)) t->ease = ease;
    return *this;
}

TweenRef Tweens::Value(std::function<float()> get, std::function<void(float)> set, float target,
                       double duration) {
    Tween t;
    t.id = nextId_++;
    t.get = std::move(get);
    t.set = std::move(set);
    t.to = target;
    t.duration = std::max(0.0, duration);
    // Measured from now: a tween made during a frame starts counting with the next one.
    t.createdAt = engine_.time().realtime;
    tweens_.push_back(std::move(t));
    return TweenRef(*this, tweens_.back().id);
}

TweenRef Tweens::MoveX(GameObject& obj, float worldX, double duration) {
    Handle<GameObject> h(&obj);
    auto ref = Value([h] { return h ? h->Position().x : 0.f; },
                     [h](float x) {
                         // y is read at each write, so a vertical move made meanwhile survives.
                         if (GameObject* o = h.get()) o->SetPosition({x, o->Position().y});
                     },
                     worldX, duration);
    ref.Owner(&obj);
    return ref;
}

Tweens::Tween* Tweens::Find(TweenId id) {
    for (auto& t : tweens_)
        if (t.id == id && !t.done) return &t;
    return nullptr;
}

bool Tweens::Running(TweenId id) const {
    return std::any_of(tweens_.begin(), tweens_.end(),
                       [&](const Tween& t) { return t.id == id && !t.done; });
}

void Tweens::Kill(TweenId id) {
    if (auto* t = Find(id)) t->done = true;
}

void Tweens::Animate(Engine& engine, double, double) {
    double now = engine.time().realtime;
    // Index loop over the tweens present now: callbacks may start new ones (they begin next frame).
    std::size_t n = tweens_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (tweens_[i].done) continue;
        if (tweens_[i].owned && tweens_[i].owner.expired()) {
            tweens_[i].done = true;
            continue;
        }
        double elapsed = now - tweens_[i].createdAt - tweens_[i].delay;
        if (elapsed < 0) continue;
        if (!tweens_[i].started) {
            tweens_[i].started = true;
            tweens_[i].from = tweens_[i].get ? tweens_[i].get() : 0.f;
        }
        Tween& t = tweens_[i];
        // A hair of slack so that a duration reached by summed frame deltas counts as reached.
        bool finished = t.duration <= 0 || elapsed >= t.duration - 1e-7;
        // A 0.5 s OutCubic tween at 0.3 s has t = 0.6, so k = 1 - 0.064 = 0.936.
        float k = finished ? 1.f : Evaluate(t.ease, static_cast<float>(elapsed / t.duration));
        float value = finished ? t.to : t.from + (t.to - t.from) * k;
        if (t.set) t.set(value);
        if (!finished) continue;
        // The vector may grow inside the callback: take what is needed first.
        tweens_[i].done = true;
        auto done = std::move(tweens_[i].onComplete);
        // The setter just called may have destroyed the owner, so it is checked again.
        bool ownerGone = tweens_[i].owned && tweens_[i].owner.expired();
        if (done && !ownerGone) done();
    }
    std::erase_if(tweens_, [](const Tween& t) { return t.done; });
}

}  // namespace wk
