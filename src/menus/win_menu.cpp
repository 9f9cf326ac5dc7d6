/*
 * Runs the win screen from opening to leaving. Show stops game time, chooses the star slots,
 * counts the earned flags, saves the result and starts the award routine; ShowStar then lights the
 * slots by number. A rewarded star arrives through GetOneMoreStar, which saves again and starts
 * another award pass. The buttons that leave clear the bursts, then go through the ads manager, or
 * straight to the game manager when there is none. The three star flags must be set before Show,
 * and the waits here count real seconds because game time stands still.
 */
#include "menus/win_menu.h"

#include "flow/game_manager.h"
#include "flow/progress.h"
#include "level/level_context.h"
#include "localisation/localisation_manager.h"
#include "menus/game_menu.h"
#include "menus/menu_manager.h"
#include "platform/core/engine.h"
#include "services/ads_manager.h"
#include "services/firebase_manager.h"
#include "services/social_manager.h"
#include "sound/sound_manager.h"

namespace {

constexpr double kAwardStep = 0.5;  // seconds of real time between award checks
constexpr double kBurstLife = 2;    // seconds of real time
constexpr int kStage1Tutorial = 4;  // levels 1-4 of stage 1: no offer, one star is perfect
// The shipped scene's "firstTimeAdsInLevel", for a game without the remote configuration.
constexpr int kFirstTimeAdsInLevel = 3;

struct AwardRow {
    const char* name;
    int stage;  // whose stars count: 0 all stages, 1-4 one stage; -1: "Pupil", level 5 of stage 1
    int stars;
};

// Checked in this order after every win; a row that holds is reported again at every win.
constexpr AwardRow kAwards[] = {
    {"Pupil", -1, 0},         {"Beginner", 0, 30},    {"Mashroom", 1, 83},   {"Miner", 2, 90},
    {"CaravanDriver", 3, 90}, {"Fisherman", 4, 90},   {"Collector1", 0, 50}, {"Collector2", 0, 100},
    {"Collector3", 0, 175},   {"Collector4", 0, 350}, {"Champion", 0, 353},
};

// The "Pupil" row looks only at the level just finished, so it also holds for level 6 or later of
// stage 1. The other rows compare a star total: "Miner" needs totals[2] of at least 90.
bool Holds(const AwardRow& row, int stage, int level, const std::array<int, 5>& totals) {
    if (row.stage < 0) return stage == 1 && level >= 5;
    return totals[row.stage] >= row.stars;
}

// Index 0 holds the total over all stages and index s that of stage s, so kStages must not exceed
// 4 or the loop would run past the array.
std::array<int, 5> StarTotals() {
    std::array<int, 5> totals{};
    for (int s = 0; s <= Progress::kStages; ++s) totals[s] = Progress::TotalStars(s);
    return totals;
}

bool InStage1Tutorial(int stage, int level) {
    return stage == 1 && level >= 1 && level <= kStage1Tutorial;
}

// Without a game manager the result is stage 1, level 0. Level 0 lies outside the tutorial range
// and earns no "Pupil".
void CurrentLevel(int& stage, int& level) {
    GameManager* g = GameManager::instance.get();
    stage = g ? g->currentStage : 1;
    level = g ? g->currentLevel : 0;
}

}  // namespace

void WinMenu::Describe(wk::TypeBuilder<WinMenu>& t) {
    DescribeMenu(t);
    t.Setting("congratulationText", &WinMenu::congratulationText)
        .Setting("oneMoreStarMenu", &WinMenu::oneMoreStarMenu)
        .Setting("burst_fx", &WinMenu::burst_fx)
        .Setting("star1", &WinMenu::star1)
        .Setting("star2", &WinMenu::star2)
        .Setting("star3", &WinMenu::star3)
        .Op("ShowStar", &WinMenu::ShowStar)
        .Op("GetOneMoreStar", &WinMenu::GetOneMoreStar)
        .Op("BT_OneMoreStar", &WinMenu::BT_OneMoreStar)
        .Op("BT_NextLevel", &WinMenu::BT_NextLevel)
        .Op("BT_Restart", &WinMenu::BT_Restart)
        .Op("BT_Menu", &WinMenu::BT_Menu);
}

// Null when there is no menu manager, or when its win menu is unset or of another type.
WinMenu* WinMenu::Current() {
    MenuManager* m = MenuManager::instance.get();
    return m ? dynamic_cast<WinMenu*>(m->winMenu.get()) : nullptr;
}

std::array<int, 3> WinMenu::StarFlags(int stars) {
    return {stars >= 1, stars >= 2, stars >= 3};
}

// The count is clamped to 0-3, so -1 gives "win_0" and 5 gives "win_3". One star in stage 1, level
// 2 gives "win_3", but in level 5 it gives "win_1".
std::string WinMenu::TextKey(int stars, int stage, int level) {
    if (stars == 1 && InStage1Tutorial(stage, level)) return "win_3";
    return "win_" + std::to_string(stars < 0 ? 0 : stars > 3 ? 3 : stars);
}

// Gives in one call what CheckAwards reports step by step; both use Holds on the same table, so
// they agree for equal totals.
std::vector<std::string> WinMenu::AwardsHeld(int stage, int level,
                                             const std::array<int, 5>& totals) {
    std::vector<std::string> held;
    for (const AwardRow& row : kAwards)
        if (Holds(row, stage, level, totals)) held.emplace_back(row.name);
    return held;
}

// The limit is inclusive and concerns stage 1 alone: with firstTime 3, level 3 goes on without an
// ad, level 4 asks for one, and so does level 1 of stage 2.
bool WinMenu::NextAsksForInterstitial(int stage, int level, int firstTime) {
    return !(stage == 1 && level <= firstTime);
}

int WinMenu::FirstTimeAdsInLevel() {
    const FirebaseManager* remote = FirebaseManager::instance.get();
    return remote ? remote->firstTimeAdsInLevel : kFirstTimeAdsInLevel;
}

void WinMenu::Show() {
    Menu::Show();
    engine().time().timeScale = 0;
    if (wk::Text* label = congratulationText.get()) LocalisationManager::ApplyFontRule(*label);

    wk::Animator* slots[] = {star1.get(), star2.get(), star3.get()};
    // The first slot is shown in each level; the other two start hidden and are switched on below
    // if the bar has their indicator.
    for (int i = 0; i < 3; ++i)
        if (slots[i]) slots[i]->gameObject().SetActive(i == 0);
    // The bar is fetched before it is hidden, and its indicators are read through activeSelf,
    // which hiding a parent does not change.
    GameMenu* bar = GameMenu::Current();
    if (MenuManager* m = MenuManager::instance.get()) MenuManager::Hide(m->gameMenu);
    if (bar) {
        // The indicators' own flags: the bar itself is hidden now.
        if (slots[1] && bar->item && bar->item->activeSelf())
            slots[1]->gameObject().SetActive(true);
        if (slots[2] && bar->timer && bar->timer->activeSelf())
            slots[2]->gameObject().SetActive(true);
    }

    // Only the number of flags counts from here on. With isStar1 and isStar3 set, the count is 2
    // and the saved flags are {1, 1, 0}, although the slots that light are the first and the
    // third.
    countOfStars = int(isStar1) + int(isStar2) + int(isStar3);
    // Hidden first, because the offer may still be active from an earlier win; ShowOneMoreStarMenu
    // turns it on again only when its conditions hold.
    if (wk::GameObject* offer = oneMoreStarMenu.get()) offer->SetActive(false);
    int stage, level;
    CurrentLevel(stage, level);
    if (wk::Text* label = congratulationText.get())
        label->SetText(LocalisationManager::GetValue(TextKey(countOfStars, stage, level)));
    if (countOfStars < 3) ShowOneMoreStarMenu();

    if (FirebaseManager* analytics = FirebaseManager::instance.get()) {
        // A skip arrives with no star at all.
        if (countOfStars > 0)
            analytics->FinishLevel(LevelText(stage, level));
        else
            analytics->SkipLevel(LevelText(stage, level));
        // Sent for a skip of level 10 as well as for a win.
        if (stage == 1 && level == 10) analytics->TutorialFinish();
    }
    // Saving comes before the award routine, which reads the star totals and must find this result
    // in them.
    Save(StarFlags(countOfStars));
    StartRoutine(CheckAwards());
}

void WinMenu::Hide() {
    ClearFX();  // a burst never outlives the screen, however it is left
    Menu::Hide();
    // Undoes the stop made in Show; without it the game would stay frozen after the screen closes.
    engine().time().timeScale = 1;
}

// Called by the screen's animator for each slot in turn, whether or not the star was earned, so
// the filtering happens here.
void WinMenu::ShowStar(int star) {
    // Any number other than 1 or 2 selects star3 at this point; the range test below then drops
    // values such as 0 or 4. A slot that this level does not show is ignored too.
    wk::Animator* slot = star == 1 ? star1.get() : star == 2 ? star2.get() : star3.get();
    bool earned = star == 1 ? isStar1 : star == 2 ? isStar2 : star == 3 && isStar3;
    if (star < 1 || star > 3 || !earned || !slot || !slot->gameObject().activeSelf()) return;
    Light(*slot);
}

// The offer appears only if a rewarded video is ready to play and the level is outside the stage 1
// tutorial.
void WinMenu::ShowOneMoreStarMenu() {
    int stage, level;
    CurrentLevel(stage, level);
    if (RewardedVideoReady() && !InStage1Tutorial(stage, level))
        if (wk::GameObject* offer = oneMoreStarMenu.get()) offer->SetActive(true);
}

// Adds one star to the count from Show. Each case writes the complete flag set for the new count,
// so going from 1 to 2 stars saves {1, 1, 0}. The slots are lit directly, not through ShowStar,
// because the isStar flags still describe the result before the reward.
void WinMenu::GetOneMoreStar() {
    std::array<int, 3> flags{};
    // State 1 is the one Light sets, so this tells which slots have already lit on screen.
    auto lit = [](const wk::Handle<wk::Animator>& a) { return a && a->GetState() == 1; };
    switch (countOfStars) {
        case 0:
            flags = {1, 0, 0};
            if (star1) Light(*star1);
            break;
        case 1:
            flags = {1, 1, 0};
            if (star2) Light(*star2);
            break;
        case 2:
            flags = {1, 1, 1};
            // The missing star is whichever slot is still dark.
            if (lit(star3)) {
                if (star2) Light(*star2);
            } else if (lit(star2)) {
                if (star3) Light(*star3);
            }
            // The third star completes the set, so there is nothing left to offer.
            if (wk::GameObject* offer = oneMoreStarMenu.get()) offer->SetActive(false);
            break;
        default:
            return;  // three stars: nothing more to give
    }
    // Saved before CheckAwards starts, so that the new star is part of the totals it compares.
    Save(flags);
    ++countOfStars;
    StartRoutine(CheckAwards());
}

void WinMenu::BT_OneMoreStar() {
    SoundManager::Click();
    // The reward calls GameManager::OneMoreStar.
    if (AdsManager* ads = AdsManager::instance.get()) ads->ShowRewardedVideo("star");
}

// The bursts go at once, without waiting for the ad or for Hide. Without a game manager the button
// only clicks.
void WinMenu::BT_NextLevel() {
    ClearFX();
    SoundManager::Click();
    GameManager* g = GameManager::instance.get();
    if (!g) return;
    AdsManager* ads = AdsManager::instance.get();
    // The ads manager's next event calls ads_Next, after an interstitial or at once.
    if (ads && NextAsksForInterstitial(g->currentStage, g->currentLevel, FirstTimeAdsInLevel()))
        ads->ShowInterstitial(StateAfterAd::Next);
    else
        g->ads_Next();
}

void WinMenu::BT_Restart() {
    ClearFX();
    SoundManager::Click();
    if (AdsManager* ads = AdsManager::instance.get())
        ads->ShowInterstitial(StateAfterAd::Restart);  // its restart event calls ads_Restart
    else if (GameManager* g = GameManager::instance.get())
        g->ads_Restart();
}

void WinMenu::BT_Menu() {
    ClearFX();
    SoundManager::Click();
    if (AdsManager* ads = AdsManager::instance.get())
        ads->ShowInterstitial(StateAfterAd::Exit);  // its exit event calls ads_Exit
    else if (GameManager* g = GameManager::instance.get())
        g->ads_Exit();
}

// The animator state also serves as the record that GetOneMoreStar reads to find the dark slot.
void WinMenu::Light(wk::Animator& star) {
    star.SetState(1);
    DoEffect(star.gameObject());
}

// The sound plays even when no burst template is set; the burst is optional.
void WinMenu::DoEffect(wk::GameObject& slot) {
    if (SoundManager* s = SoundManager::instance.get())
        s->PlayFX("ui_star", SoundFXChannel::First, false, "sound", SoundPosition{}, 1);
    wk::GameObject* original = burst_fx.get();
    if (!original) return;
    wk::GameObject* fx = engine().Instantiate(*original, slot.Position(), 0, &slot);
    if (!fx) return;
    // Activated explicitly, so that a template kept inactive in the scene still gives a visible
    // burst.
    fx->SetActive(true);
    // Recorded in fxs so that ClearFX can remove it early; the routine below removes it after two
    // seconds otherwise.
    fxs.emplace_back(fx);
    StartRoutine(DestroyLater(wk::Handle<wk::GameObject>(fx)));
}

wk::Routine WinMenu::DestroyLater(wk::Handle<wk::GameObject> fx) {
    // Real time: game time stands still while the screen is up.
    co_await wk::WaitRealSeconds(kBurstLife);
    if (wk::GameObject* o = fx.get()) engine().Destroy(o);
}

// DestroyLater does not take its burst out of fxs, so the list can hold handles to bursts already
// gone; each is tested before it is destroyed.
void WinMenu::ClearFX() {
    for (auto& fx : fxs)
        if (wk::GameObject* o = fx.get()) engine().Destroy(o);
    fxs.clear();
}

void WinMenu::Save(const std::array<int, 3>& flags) {
    int stage, level;
    CurrentLevel(stage, level);
    Progress::SaveLevel(stage, level, true, flags, 0, 0);
}

// Walks the table with half a second before each row, whether it holds or not, so the 11 rows take
// about 5.5 seconds of real time.
wk::Routine WinMenu::CheckAwards() {
    awardsReported.clear();
    int stage, level;
    CurrentLevel(stage, level);
    // Taken once for the whole pass; a star gained later is covered by the pass that
    // GetOneMoreStar starts.
    const std::array<int, 5> totals = StarTotals();  // after the save
    for (const AwardRow& row : kAwards) {
        co_await wk::WaitRealSeconds(kAwardStep);
        if (!Holds(row, stage, level, totals)) continue;
        awardsReported.emplace_back(row.name);
        if (SocialManager* social = SocialManager::instance.get())
            social->ReportAchievemnt(row.name);
    }
}

WK_COMPONENT(WinMenu)
