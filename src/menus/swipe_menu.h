#pragma once
// A pager: a horizontal row of equal-width plates that the player drags with a finger or moves
// with the page buttons and indicator dots, settling on one plate. While the row moves, the
// buttons on the plates (and the screen's own) are blocked for a moment, so that a drag is not
// taken for a press: they check canClickButton.
//
//   {"type": "SwipeMenu", "WW": 1000, "countOfStages": 4, "curToggle": 0, "menus": "./Plates",
//    "leftButton": "./Left", "rightButton": "./Right", "toggles": ["./Dots/0", "./Dots/1", ...],
//    "time": 0.5}
//
// Plate i is in view when the container `menus` (a child of the pager's object) sits at local
// x = −i × WW. Gestures come from the SwipeRecognizer on the pager's object (one is added when
// the scene gives none).
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/ui/swipe.h"

class SwipeMenu : public wk::Component {
  public:
    int WW = 1000;  // width of one plate, in the pager's local units
    int countOfStages = 1;
    int curToggle = 0;
    wk::Handle<wk::GameObject> menus;
    wk::Handle<wk::GameObject> leftButton, rightButton;  // may be absent
    std::vector<wk::Handle<wk::GameObject>> toggles;     // a BToggle each, in plate order
    float time = 0.5f;                                   // each drag overwrites it
    bool canSwipe = true;
    bool canClickButton = true;
    float coefScreen = 1;
    float coef = 1;

    static void Describe(wk::TypeBuilder<SwipeMenu>& t);
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override { CheckToggles(); }

    void BT_Left();
    void BT_Right();
    void BT_Toggle(int toggle);
    void ClickSound();
    void MoveToPlate(int plate);
    void MoveRight();
    void DoTween();
    void DoFastTween();
    void CheckToggles();

  private:
    void MoveLeft();
    void MoveTo(double duration);
    void OnGesture(wk::SwipeRecognizer::Phase phase, const wk::Swipe& swipe);
    void OnSwipe(const wk::Swipe& swipe);
    void OnSwipeEnd(const wk::Swipe& swipe);
    wk::Routine CanClickButton();
    wk::Routine Canswipe();

    wk::Handle<wk::SwipeRecognizer> gestures_;
    int listener_ = 0;
};
