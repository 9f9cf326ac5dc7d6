/*
 * Times the automatic prompt and judges whether the player went off to rate. ShowAuto starts the
 * timer on its first call and checks it on each one; CheckTimer stops play, shows the prompt and
 * sets the next due time. BT_OK raises goToRateIt, which OnApplicationPause reads on leaving and
 * again on coming back.
 */
#include "menus/rate_menu.h"

#include "flow/game_manager.h"
#include "flow/progress.h"
#include "level/universe.h"
#include "platform/core/engine.h"
#include "platform/prefs/prefs.h"
#include "services/analytics_manager.h"
#include "services/links_manager.h"
#include "sound/sound_manager.h"

namespace {

// The prompt's events carry the level being played (0 outside a game).
void SendLevelEvent(const std::string& name) {
    const GameManager* g = GameManager::instance.get();
    AnalyticsManager::Send(name, {{"Level", std::int64_t{g ? g->currentLevel : 0}}});
}

}  // namespace

void RateMenu::Describe(wk::TypeBuilder<RateMenu>& t) {
    DescribeMenu(t);
    t.Setting("minutesBeforeAutoShow", &RateMenu::minutesBeforeAutoShow)
        .Op("ShowAuto", &RateMenu::ShowAuto)
        .Op("BT_OK", &RateMenu::BT_OK)
        .Op("BT_Close", &RateMenu::BT_Close);
}

void RateMenu::ShowAuto() {
    if (Progress::Rated()) return;
    if (!timerWorks) ResetTimer();
    CheckTimer();
}

void RateMenu::ResetTimer() {
    timerWorks = true;
    // With 3 minutes the first wait is 3 × 1 × 60 = 180 s, the next 3 × 2 × 60 = 360 s.
    startTime = engine().WallNow().AddSeconds(minutesBeforeAutoShow * countOfShows * 60);
    ++countOfShows;
}

void RateMenu::CheckTimer() {
    if (startTime.SecondsSince(engine().WallNow()) > 0) return;
    if (Universe* level = Universe::instance.get()) level->canTap = false;
    engine().time().timeScale = 0;
    Show();
    // The next interval counts from this showing, not from its closing.
    ResetTimer();
}

void RateMenu::BT_OK() {
    if (LinksManager* links = LinksManager::instance.get()) links->RateIt();
    BT_Close();
    // Set after BT_Close, which clears it.
    goToRateIt = true;
    SendLevelEvent("Rate Menu CANCEL");
}

void RateMenu::BT_Close() {
    goToRateIt = false;
    SendLevelEvent("Rate Menu OK");
    SoundManager::Click();
    Close();
    engine().time().timeScale = 1;
    if (Universe* level = Universe::instance.get()) level->canTap = true;
}

void RateMenu::OnApplicationPause(bool paused) {
    wk::Prefs& prefs = engine().prefs();
    if (paused) {
        // Leaving for another reason stores an empty text over an older time.
        prefs.SetString(kRateTimeKey, goToRateIt ? engine().WallNow().ToText() : "");
        return;
    }
    if (!goToRateIt) return;
    // Cleared first, so one trip to the store is judged once.
    goToRateIt = false;
    std::optional<wk::DateTime> left = wk::DateTime::Parse(prefs.GetString(kRateTimeKey));
    // A time that cannot be parsed counts as not rated, and so does an absence of exactly 10 s.
    if (left && engine().WallNow().SecondsSince(*left) > kRatedAfterSeconds) {
        Progress::Rated(true);
        SendLevelEvent("Rate Menu OK Rated");
    }
}

WK_COMPONENT(RateMenu)
