/*
 * Moves a row of plates sideways by drag, arrow or dot. Gestures reach OnSwipe, which drags the
 * row along, and OnSwipeEnd, which turns the page or lets the row spring back. Page changes set
 * curToggle and end in MoveTo, which tweens the row to its place and updates dots and arrows. Two
 * flags, each restored by a timed routine, hold input back: canSwipe for the end of a drag,
 * canClickButton for presses.
 */
#include "menus/swipe_menu.h"

#include <algorithm>
#include <cmath>

#include "menus/b_toggle.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/ui/tween.h"
#include "sound/sound_manager.h"

namespace {
constexpr double kFastMove = 0.1;       // seconds, the game manager's jump to a plate
constexpr double kButtonBlock = 0.5;    // seconds of game time after a settling move starts
constexpr double kSwipeBlock = 0.5;     // seconds of game time after a page change or drag end
// With WW 1100 the drag has to be longer than 500.
constexpr float kSwipeThreshold = 2.2;  // a drag longer than WW ÷ this turns the page
}  // namespace

void SwipeMenu::Describe(wk::TypeBuilder<SwipeMenu>& t) {
    t.Setting("WW", &SwipeMenu::WW)
        .Setting("countOfStages", &SwipeMenu::countOfStages)
        .Setting("curToggle", &SwipeMenu::curToggle)
        .Setting("menus", &SwipeMenu::menus)
        .Setting("leftButton", &SwipeMenu::leftButton)
        .Setting("rightButton", &SwipeMenu::rightButton)
        .Setting("toggles", &SwipeMenu::toggles)
        .Setting("time", &SwipeMenu::time)
        .Setting("coef", &SwipeMenu::coef)
        .Op("BT_Left", &SwipeMenu::BT_Left)
        .Op("BT_Right", &SwipeMenu::BT_Right)
        .Op("BT_Toggle", &SwipeMenu::BT_Toggle)
        .Op("ClickSound", &SwipeMenu::ClickSound)
        .Op("MoveToPlate", &SwipeMenu::MoveToPlate)
        .Op("MoveRight", &SwipeMenu::MoveRight);
}

void SwipeMenu::Awake() {
    if (WW <= 0 || countOfStages < 1) {
        // Plate sizes divide the drag: a pager without plates stays where it is.
        wk::Log::Write("SwipeMenu on \"" + gameObject().Path() +
                       "\" needs a plate width (WW) and plate count above 0; drags are ignored");
        SetEnabled(false);
        return;
    }
    // A recognizer laid out on the object is used before a new one is added.
    gestures_ = gameObject().GetComponent<wk::SwipeRecognizer>();
    if (!gestures_) gestures_ = gameObject().AddComponent<wk::SwipeRecognizer>();
}

void SwipeMenu::OnEnable() {
    // Allows swiping again, whatever the last showing left in the flag.
    canSwipe = true;
    // Screen width per unit of WW: 1920 over 1280 gives 1.5, so a drag of 300 moves the row 200.
    // It is taken at enabling only.
    coefScreen = static_cast<float>(engine().screen().width) / static_cast<float>(WW);
    if (wk::SwipeRecognizer* g = gestures_.get())
        listener_ = g->AddListener(
            [this](wk::SwipeRecognizer::Phase p, const wk::Swipe& s) { OnGesture(p, s); });
}

void SwipeMenu::OnDisable() {
    if (wk::SwipeRecognizer* g = gestures_.get()) g->RemoveListener(listener_);
    listener_ = 0;
}

void SwipeMenu::OnGesture(wk::SwipeRecognizer::Phase phase, const wk::Swipe& swipe) {
    if (phase == wk::SwipeRecognizer::Phase::Move)
        OnSwipe(swipe);
    else if (phase == wk::SwipeRecognizer::Phase::End)
        OnSwipeEnd(swipe);
}

void SwipeMenu::OnSwipe(const wk::Swipe& swipe) {
    const float ww = static_cast<float>(WW);
    const float dx = swipe.start.x - swipe.position.x;  // positive when the finger moved left
    // Blocks presses from the first movement; CanClickButton gives them back after the row starts
    // to settle.
    canClickButton = false;
    // The longer the drag, the shorter the settling: with WW 1000 a drag of 300 gives 0.7, and
    // from 500 on it stays at 0.5. DoTween multiplies this by coef, and later button moves use the
    // last value too.
    time = std::max((ww - std::abs(dx)) / ww, 0.5f);
    const float b = -dx / coefScreen;
    if (b >= ww || swipe.direction == wk::SwipeDirection::Other) return;
    wk::GameObject* row = menus.get();
    if (!row) return;
    // Past either end the row follows the finger at half the pace: it resists. The first plate is
    // tested first, so a one-plate pager follows a drag to the left freely.
    const bool resists = curToggle == 0 ? dx < 0 : curToggle == countOfStages - 1 && dx > 0;
    const float offset = resists ? (b / coefScreen) * 0.5f : b;
    // Plate n rests at -n × WW: with WW 1000, plate 2 rests at -2000, and an offset of 150 puts
    // the row at -1850.
    row->localPosition.x = offset - static_cast<float>(curToggle) * ww;
}

void SwipeMenu::OnSwipeEnd(const wk::Swipe& swipe) {
    if (!canSwipe) return;
    const float dx = swipe.start.x - swipe.position.x;
    if (std::abs(dx) > static_cast<float>(WW) / kSwipeThreshold) {
        // A swipe to the left brings in the next plate. At either end the index stays put, and the
        // same call just brings the row back.
        if (swipe.direction == wk::SwipeDirection::Left)
            MoveRight();
        else if (swipe.direction == wk::SwipeDirection::Right)
            MoveLeft();
        else
            DoTween();
    } else {
        DoTween();
    }
    StartRoutine(Canswipe());
}

void SwipeMenu::BT_Left() {
    if (canClickButton) MoveLeft();
}

void SwipeMenu::BT_Right() {
    if (canClickButton) MoveRight();
}

void SwipeMenu::BT_Toggle(int toggle) {
    if (!canClickButton) return;
    SoundManager::Click();
    StartRoutine(Canswipe());
    curToggle = toggle;
    DoTween();
}

void SwipeMenu::ClickSound() {
    SoundManager::Click();
}

// Unlike the other page changes, this one leaves canSwipe alone and uses the fixed short duration.
void SwipeMenu::MoveToPlate(int plate) {
    curToggle = plate;
    DoFastTween();
}

void SwipeMenu::MoveLeft() {
    StartRoutine(Canswipe());
    if (curToggle > 0) --curToggle;
    DoTween();
}

void SwipeMenu::MoveRight() {
    StartRoutine(Canswipe());
    if (curToggle < countOfStages - 1) ++curToggle;
    DoTween();
}

void SwipeMenu::DoTween() {
    MoveTo(static_cast<double>(coef) * time);
}

void SwipeMenu::DoFastTween() {
    MoveTo(kFastMove);
}

void SwipeMenu::MoveTo(double duration) {
    if (wk::GameObject* row = menus.get()) {
        // The resting place is worked out in the pager's own space and converted before the tween
        // gets it.
        float x = gameObject()
                      .TransformPoint({-static_cast<float>(curToggle) * static_cast<float>(WW), 0})
                      .x;
        engine().Service<wk::Tweens>().MoveX(*row, x, duration);
    }
    // Dots and arrows change as the move starts, not when the row arrives.
    CheckToggles();
    // MoveTo does not clear canClickButton itself, so after an arrow press further presses still
    // count while the row moves.
    StartRoutine(CanClickButton());
}

void SwipeMenu::CheckToggles() {
    for (int i = 0; i < countOfStages; ++i) {
        // Fewer dots than plates is allowed; the plates beyond them have none.
        if (i >= static_cast<int>(toggles.size())) break;
        if (wk::GameObject* dot = toggles[static_cast<std::size_t>(i)].get())
            if (auto* t = dot->GetComponent<BToggle>()) t->isOn(i == curToggle);
    }
    if (wk::GameObject* l = leftButton.get()) l->SetActive(curToggle != 0);
    // With 4 plates the right arrow goes at index 3, as 3 + 1 is 4; a single plate hides both
    // arrows.
    if (wk::GameObject* r = rightButton.get()) r->SetActive(curToggle + 1 != countOfStages);
}

wk::Routine SwipeMenu::CanClickButton() {
    co_await wk::WaitSeconds(kButtonBlock);
    canClickButton = true;
}

wk::Routine SwipeMenu::Canswipe() {
    canSwipe = false;
    co_await wk::WaitSeconds(kSwipeBlock);
    canSwipe = true;
}

WK_COMPONENT(SwipeMenu)
