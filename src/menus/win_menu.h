#pragma once
// The win screen, shown on a win or a skip: stops game time, lights up to three stars with a
// burst and a sound, saves the result, checks the star-total awards one by one, and leads on to
// the next level, a restart or the level selection.
//
// The star slots shown follow the in-level bar: the second only in a level with a coffee (its
// `item` is active), the third only in one with a countdown (its `timer`). The screen's own
// animator runs on real time (game time is 0 while it is up) and calls ShowStar 1, 2, 3.
//
//   {"type": "WinMenu", "congratulationText": "./Title/Text", "oneMoreStarMenu": "./OneMoreStar",
//    "burst_fx": "./Burst", "star1": "./Stars/Star1", "star2": ..., "star3": ...}
#include <array>
#include <string>
#include <vector>

#include "menus/menu.h"
#include "platform/anim/animator.h"
#include "platform/core/handle.h"
#include "platform/core/object.h"
#include "platform/ui/text.h"

class WinMenu : public Menu {
  public:
    wk::Handle<wk::Text> congratulationText;
    wk::Handle<wk::GameObject> oneMoreStarMenu;
    wk::Handle<wk::GameObject> burst_fx;  // template copied onto a star as it lights
    wk::Handle<wk::Animator> star1, star2, star3;
    bool isStar1 = false, isStar2 = false, isStar3 = false;  // written before Show
    std::vector<wk::Handle<wk::GameObject>> fxs;             // bursts since the last clean-up
    int countOfStars = 0;
    // The awards the last check found, in order; the achievements service takes the reports.
    std::vector<std::string> awardsReported;

    static void Describe(wk::TypeBuilder<WinMenu>& t);

    // The registry's win screen, when the main scene has one.
    static WinMenu* Current();

    // The saved flags for a number of stars: they count stars, not which criteria were met.
    static std::array<int, 3> StarFlags(int stars);
    // The congratulation's text ID; one star in levels 1-4 of stage 1 still reads as perfect.
    static std::string TextKey(int stars, int stage, int level);
    // The star-total awards that hold after a win in (stage, level), in checking order.
    // totals[0]: stars of all stages; totals[1..4]: of each stage.
    static std::vector<std::string> AwardsHeld(int stage, int level,
                                               const std::array<int, 5>& totals);
    // Next asks for an interstitial, except early in stage 1 (the remote "firstTimeAdsInLevel").
    static bool NextAsksForInterstitial(int stage, int level, int firstTimeAdsInLevel);
    // The remote "firstTimeAdsInLevel"; the shipped scene's value without remote configuration.
    static int FirstTimeAdsInLevel();

    void Show() override;
    void Hide() override;
    void ShowStar(int star);
    void GetOneMoreStar();
    void BT_OneMoreStar();
    void BT_NextLevel();
    void BT_Restart();
    void BT_Menu();

  private:
    void ShowOneMoreStarMenu();
    void DoEffect(wk::GameObject& slot);
    void ClearFX();
    void Light(wk::Animator& star);
    void Save(const std::array<int, 3>& flags);
    wk::Routine CheckAwards();
    wk::Routine DestroyLater(wk::Handle<wk::GameObject> fx);
};
