#pragma once
// Swipe gestures from the pointer, for pagers and the like. The recogniser watches every pointer
// event (before the interface, never taking one), so a drag that starts on a button still swipes.
//
// A swipe starts once the pointer, held down, has moved `minDistance` pixels from where it went
// down; from then on each move is a swipe event and the release ends it. A shorter press is no
// swipe at all. Positions are screen pixels (origin top-left). The direction is that of the
// motion from start to current: within `angleTolerance` degrees of an axis it is Left, Right, Up
// (towards the top of the screen) or Down, otherwise Other.
#include <functional>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/input.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"

namespace wk {

enum class SwipeDirection { Left, Right, Up, Down, Other };

struct Swipe {
    Vec2 start;     // where the pointer went down
    Vec2 position;  // where it is now
    SwipeDirection direction = SwipeDirection::Other;
    Vec2 delta() const { return position - start; }
};

SwipeDirection ClassifySwipe(Vec2 start, Vec2 position, float minDistance = 0,
                             float angleTolerance = 30);

class SwipeRecognizer : public Component, public PointerHandler {
  public:
    static constexpr int kPointerPriority = -10;  // before the interface (0)
    static void Describe(TypeBuilder<SwipeRecognizer>& t);

    enum class Phase { Start, Move, End };
    using Listener = std::function<void(Phase, const Swipe&)>;

    float minDistance = 16;                   // pixels
    float angleTolerance = 30;                // degrees either side of an axis
    Event onSwipeStart, onSwipe, onSwipeEnd;  // read current() for the gesture

    int AddListener(Listener fn);  // an id for RemoveListener
    void RemoveListener(int id);

    bool swiping() const { return swiping_; }
    const Swipe& current() const { return current_; }  // the last gesture seen

    void OnEnable() override;
    void OnDisable() override;
    bool OnPointer(const PointerEvent& e) override;

  private:
    void Emit(Phase phase);

    bool down_ = false;
    bool swiping_ = false;
    Swipe current_;
    struct Entry {
        int id;
        Listener fn;
    };
    std::vector<Entry> listeners_;
    int nextId_ = 1;
};

}  // namespace wk

WK_ENUM_NAMES(wk::SwipeDirection, "Left", "Right", "Up", "Down", "Other");
