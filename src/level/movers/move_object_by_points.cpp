/*
 * Steers an object towards one target at a time: each fixed step recomputes the velocity from the
 * current position, then moves the body by it, or the bare object when there is no body. Arrival
 * picks the next target and starts a routine whose flag holds the velocity at zero until the delay
 * is over.
 */
#include "level/movers/move_object_by_points.h"

#include "level/mechanisms/play_support.h"
#include "platform/core/time.h"

void MoveObjectByPoints::Awake() {
    startPosition = gameObject().Position();
    rb = gameObject().GetComponent<wk::Body>();
    for (std::size_t i = 0; i < points.size();) {
        if (wk::GameObject* marker = points[i].get()) {
            marker->SetActive(false);
            ++i;
        } else {
            // The next entry slides into slot i, so i stays put here.
            points.erase(points.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void MoveObjectByPoints::FixedUpdate() {
    if (points.empty()) return;
    Foo();
    const float step = static_cast<float>(wk::Time::kFixedStep);
    const wk::Vec2 target = gameObject().Position() + velocity * step;
    if (wk::Body* body = rb.get())
        body->MoveTo(target);
    else
        gameObject().SetPosition(target);
}

void MoveObjectByPoints::Foo() {
    if (inPont)
        velocity = {};
    else
        Moving();
}

void MoveObjectByPoints::Moving() {
    if (!TapsAllowed()) {
        velocity = {};
        return;
    }
    if (currPoint >= 0) {
        // A marker destroyed during play leaves the path; the rest of it goes on.
        while (currPoint < static_cast<int>(points.size()) && !points[currPoint])
            points.erase(points.begin() + currPoint);
        if (points.empty()) {
            velocity = {};
            return;
        }
        // Erasing a dead tail can leave the index one past the end, which means the path is done
        // and the start comes next.
        if (currPoint == static_cast<int>(points.size())) {
            currPoint = -1;
            nextPoint = startPosition;
        } else {
            nextPoint = points[currPoint]->Position();
        }
    }
    const wk::Vec2 target = nextPoint;
    heading = target - gameObject().Position();
    distance = heading.Length();
    directions = distance > 0 ? heading / distance : wk::Vec2{};
    velocity = directions * speed;
    // With two points the index goes 0, 1, then 2 equals the size and becomes −1 for the way home;
    // arriving there makes it 0 again. The velocity set above still carries this step.
    if (distance <= kArrival) {
        ++currPoint;
        if (currPoint == static_cast<int>(points.size())) {
            nextPoint = startPosition;
            currPoint = -1;
        }
        StartRoutine(ChangeInPoint());
    }
}

wk::Routine MoveObjectByPoints::ChangeInPoint() {
    inPont = true;
    co_await wk::WaitSeconds(delayInPoint);
    inPont = false;
}

WK_COMPONENT(MoveObjectByPoints)
