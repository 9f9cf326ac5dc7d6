#pragma once
// The game's achievements. Play and menus report achievement names (ReportAchievemnt); in the
// local mode (the default) each report counts one step in the preference store and the step
// that reaches the entry's count unlocks it and shows the award pop-up. In the platform mode
// nothing is counted here. Either way the manager signs in to the phone's games service, logs
// its achievement list once per run and opens its achievements and leaderboard screens.
//
//   {"type": "SocialManager", "isLocal": true, "isLocalised": true, "verbose": false,
//    "bestScore_android": "leaderboard_...", "achievements": [{"Name": "Fan", ...}, ...]}
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/registry.h"
#include "services/achievement_map.h"

namespace wk {
class GamesPlatform;
}

class SocialManager : public wk::Component {
  public:
    using AchievementEntry = AchievementMap::AchievementEntry;

    static inline thread_local wk::Handle<SocialManager> instance;
    // Set once a sign-in has succeeded; later launches in the platform mode sign in on their own.
    static constexpr const char* kGameCenterKey = "GameCenter";

    bool isLocal = true;
    bool isLocalised = false;
    std::vector<AchievementEntry> achievements;
    std::string bestScore_ios;
    std::string bestScore_android;
    std::string bestScore_amazon;
    bool verbose = false;
    bool _update = true;  // the service's list is still to be loaded in this run

    static void Describe(wk::TypeBuilder<SocialManager>& t);
    void Awake() override;
    void Start() override;
    void Update() override;

    void ReportAchievemnt(const std::string& name);
    void ReportDelayedAchievement(const std::string& id);
    wk::Routine c_ReportAchievemnt(std::string id);
    void ReportScore(std::int64_t score, const std::string& ID_board);

    static void BT_ShowAchievements();
    static void BT_ShowLiderboard(const std::string& ID_board);
    void LogIn();
    void BT_Authenticate();
    void i_Start();
    void onProcessAuthenticationAchievements(bool success);
    wk::Routine c_Authenticate(double time);

    // 1-based, as the awards rows number them; none outside the table.
    AchievementEntry* getAchievementByNumber(int i);
    AchievementEntry* getAchievementByName(const std::string& name);
    AchievementEntry* getAchievementData(const std::string& id);

    // Whether the phone's games service has the player signed in (false without a manager).
    static bool SignedIn();

  private:
    wk::GamesPlatform& Platform() const;
    void Verbose(const std::string& line) const;
    void CountStep(AchievementEntry& entry);
};
