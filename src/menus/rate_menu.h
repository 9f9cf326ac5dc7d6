#pragma once
// The rating prompt. The main menu's rate button shows it at any time; besides, the level
// controller calls ShowAuto 1.5 s after every level start, which shows it (stopping game time
// and level taps) once the due time on the device's wall clock has passed. The intervals grow:
// minutesBeforeAutoShow × 1, × 2, × 3 … after each automatic showing. The timer lives in memory
// and restarts with every run; once the game counts as rated it never comes by itself again.
//
// OK sends the player to the store page. Coming back more than ten seconds after the app went to
// the background counts as having rated; the time of leaving is kept in "rateTime".
//
//   {"type": "RateMenu", "minutesBeforeAutoShow": 3}
//
// Buttons (direct children): BT_OK, BT_Close. Laid out shown, so it hears the app pause and
// resume even while hidden (the registry hides it at creation).
#include "menus/menu.h"
#include "platform/core/clock.h"

class RateMenu : public Menu {
  public:
    static constexpr const char* kRateTimeKey = "rateTime";
    static constexpr double kRatedAfterSeconds = 10;

    double minutesBeforeAutoShow = 3.0;
    wk::DateTime startTime;  // when the automatic prompt is next due
    bool timerWorks = false;
    int countOfShows = 1;  // multiplier of the next interval
    bool goToRateIt = false;

    static void Describe(wk::TypeBuilder<RateMenu>& t);

    void ShowAuto();
    void ResetTimer();
    void CheckTimer();
    void BT_OK();
    void BT_Close();
    void OnApplicationPause(bool paused) override;
};
