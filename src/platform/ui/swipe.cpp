/*
 * Turns pointer events into swipe phases. While enabled, the component is registered as an input
 * handler; a press records the start, movement past the minimum distance opens the swipe, and the
 * release closes it. OnPointer keeps the state in two flags and the current gesture, and Emit
 * works out the direction again and tells the listeners, then the matching event. Since callbacks
 * can disable the component in the middle of an event, the swiping flag is read again after the
 * start phase.
 */
#include "platform/ui/swipe.h"

#include <cmath>

#include "platform/core/engine.h"

namespace wk {

// With a tolerance of 30, a motion of (30, -10) is about 18 degrees from the horizontal and gives
// Right; (10, -30) is about 72 and gives Up, as screen y grows downwards; (20, 20) is 45 and gives
// Other.
SwipeDirection ClassifySwipe(Vec2 start, Vec2 position, float minDistance, float angleTolerance) {
    Vec2 d = position - start;
    float length = d.Length();
    // Zero length is tested separately: with a minimum of 0 it would pass, and its angle of 0
    // would read as Right.
    if (length <= 0 || length < minDistance) return SwipeDirection::Other;
    // Angle from the horizontal, 0..90 degrees.
    float angle = std::atan2(std::abs(d.y), std::abs(d.x)) * 180.f / 3.14159265358979f;
    if (angle <= angleTolerance) return d.x < 0 ? SwipeDirection::Left : SwipeDirection::Right;
    if (angle >= 90.f - angleTolerance) return d.y < 0 ? SwipeDirection::Up : SwipeDirection::Down;
    return SwipeDirection::Other;
}

void SwipeRecognizer::Describe(TypeBuilder<SwipeRecognizer>& t) {
    t.Setting("minDistance", &SwipeRecognizer::minDistance)
        .Setting("angleTolerance", &SwipeRecognizer::angleTolerance)
        .Setting("onSwipeStart", &SwipeRecognizer::onSwipeStart)
        .Setting("onSwipe", &SwipeRecognizer::onSwipe)
        .Setting("onSwipeEnd", &SwipeRecognizer::onSwipeEnd);
}

// Ids count up from 1 and are not reused, so an old id cannot remove a newer listener.
int SwipeRecognizer::AddListener(Listener fn) {
    listeners_.push_back({nextId_, std::move(fn)});
    return nextId_++;
}

void SwipeRecognizer::RemoveListener(int id) {
    std::erase_if(listeners_, [&](const Entry& e) { return e.id == id; });
}

void SwipeRecognizer::OnEnable() {
    // A press that began before enabling is not picked up; a swipe needs a new Down.
    down_ = false;
    swiping_ = false;
    engine().input().AddHandler(this, kPointerPriority);
}

void SwipeRecognizer::OnDisable() {
    engine().input().RemoveHandler(this);
    // A swipe in progress is dropped without an End phase.
    down_ = false;
    swiping_ = false;
}

void SwipeRecognizer::Emit(Phase phase) {
    // The minimum is 0 here because the distance was already checked when the swipe began; a
    // pointer that comes back near its start still gets a direction.
    current_.direction = ClassifySwipe(current_.start, current_.position, 0, angleTolerance);
    // A listener may destroy this component, so the handle is checked before members are used
    // again. Because of the copy below, a listener removed during this round is still called once
    // more.
    Handle<Component> self(this);
    // Copies: a listener may subscribe or unsubscribe others.
    auto listeners = listeners_;
    for (auto& e : listeners) {
        if (!self) return;
        e.fn(phase, current_);
    }
    if (!self) return;
    const Event& ev = phase == Phase::Start  ? onSwipeStart
                      : phase == Phase::Move ? onSwipe
                                             : onSwipeEnd;
    ev.Fire();
}

bool SwipeRecognizer::OnPointer(const PointerEvent& e) {
    switch (e.kind) {
        case PointerEvent::Kind::Down:
            down_ = true;
            swiping_ = false;
            current_ = Swipe{e.screen, e.screen, SwipeDirection::Other};
            break;
        case PointerEvent::Kind::Move:
            if (!down_) break;
            current_.position = e.screen;
            // This is the straight distance from the start, not the path travelled. The event that
            // crosses it sends Start and then Move with the same position.
            if (!swiping_ && (e.screen - current_.start).Length() >= minDistance) {
                swiping_ = true;
                Emit(Phase::Start);
                if (!swiping_) break;  // a listener disabled us
            }
            if (swiping_) Emit(Phase::Move);
            break;
        case PointerEvent::Kind::Up:
            if (!down_) break;
            down_ = false;
            current_.position = e.screen;
            if (!swiping_ && (e.screen - current_.start).Length() >= minDistance) {
                // A flick reported without moves in between is still a swipe.
                swiping_ = true;
                Emit(Phase::Start);
                if (swiping_) Emit(Phase::Move);
            }
            if (swiping_) {
                // Cleared before End goes out, so listeners already see swiping() as false, while
                // current() still holds the finished gesture.
                swiping_ = false;
                Emit(Phase::End);
            }
            break;
    }
    return false;  // gestures only watch
}

WK_COMPONENT(SwipeRecognizer)

}  // namespace wk
