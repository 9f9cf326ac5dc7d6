#pragma once
// The main menu. Showing it first asks the consent screen to show (it does only until consent is
// given), sets the main backdrop and uncovers the shutter; once per repair of the preference store
// it also shows the notice that saved progress was repaired.
//
//   {"type": "MainMenu", "repairedNotice": "./RepairedNotice"}
//
// Buttons (direct children): BT_Play → BT_PlayGame, BT_Settings, BT_RateIt, BT_Quit (the quit
// prompt), BT_MoreGames and BT_Facebook (the publisher's pages), BT_Score (the games service's
// leaderboard), BT_Awards (the awards screen).
#include "menus/menu.h"
#include "menus/progress_notice.h"

class MainMenu : public Menu {
  public:
    wk::Handle<ProgressNotice> repairedNotice;  // may be absent

    static void Describe(wk::TypeBuilder<MainMenu>& t);

    void Show() override;

    void BT_PlayGame();
    void sh_BT_PlayGame();
    void BT_Facebook();
    void BT_RateIt();
    void BT_Settings();
    void BT_MoreGames();
    void BT_Score();
    void BT_Awards();
    void BT_Quit();
    void BT_Trick() {}
};
