#pragma once
// One pointer for mouse and touch, and the keys: held, and pressed since the last frame. Platform
// events are queued here (by the window or by a test) and dispatched at the start of the frame:
// first to the interface, then, if not taken, to the level as a tap.
#include <set>
#include <vector>

#include "platform/core/math.h"

namespace wk {

struct PointerEvent {
    enum class Kind { Down, Move, Up };
    Kind kind = Kind::Down;
    Vec2 screen;  // pixels, origin top-left
};

class PointerHandler {
  public:
    virtual ~PointerHandler() = default;
    // True when the handler takes the event (it then reaches no later handler).
    virtual bool OnPointer(const PointerEvent& e) = 0;
};

class Input {
  public:
    void Push(const PointerEvent& e) { queue_.push_back(e); }
    void Tap(Vec2 screen) {
        Push({PointerEvent::Kind::Down, screen});
        Push({PointerEvent::Kind::Up, screen});
    }
    // Handlers are asked in ascending priority: interface 0, level taps 100.
    void AddHandler(PointerHandler* h, int priority);
    void RemoveHandler(PointerHandler* h);
    void Dispatch();

    void SetKey(int key, bool held);
    bool KeyHeld(int key) const { return held_.count(key) != 0; }
    // Went down since the previous frame's dispatch, even if it is up again by now: a press
    // shorter than a frame falls between two looks at KeyHeld.
    bool KeyPressed(int key) const { return pressed_.count(key) != 0; }

    bool pointerDown() const { return down_; }
    Vec2 pointerPosition() const { return position_; }

  private:
    struct Entry {
        PointerHandler* handler;
        int priority;
    };
    std::vector<PointerEvent> queue_;
    std::vector<Entry> handlers_;
    std::set<int> held_;
    std::set<int> pressing_;  // pressed since the last dispatch
    std::set<int> pressed_;   // pressed before the last dispatch: what this frame sees
    bool down_ = false;
    Vec2 position_;
};

}  // namespace wk
