#pragma once
// The game's side of the remote configuration and analytics service. At start it checks that
// the service can run, switches analytics on, hands the service the ten remote keys' scene
// values as defaults and, one second later, fetches the remote values once; a successful fetch
// replaces the fields below and passes the ad pacing on to the ads manager. During play it
// reports level starts, wins, skips and losses and the tutorial's start and end.
//
// Failures are only ever written as the verbose lines; the game plays on with the scene values.
//
//   {"type": "FirebaseManager", "isVerbose": false, "ads": true, "ab1": false, "ab2": false,
//    "ab3": false, "ab4": false, "firstTimeAdsInLevel": 3, "typeDelay": "delay",
//    "delay": 60, "count": 5, "useBanners": true}
#include <cstdint>
#include <string>

#include "platform/core/handle.h"
#include "platform/core/registry.h"
#include "platform/sdk/remote_config.h"

class FirebaseManager : public wk::Component {
  public:
    static inline thread_local wk::Handle<FirebaseManager> instance;

    bool isVerbose = false;
    // The remote keys, by their names; the scene's values are the defaults.
    bool ads = true;
    bool ab1 = false, ab2 = false;  // each adds 2 s to a level's countdown
    bool ab3 = false, ab4 = false;  // kept; nothing reads them
    int firstTimeAdsInLevel = 3;    // stage 1 levels up to this one go on without an interstitial
    std::string typeDelay = "delay";
    int delay = 60;
    int count = 5;
    bool useBanners = true;

    static void Describe(wk::TypeBuilder<FirebaseManager>& t);
    void Awake() override;
    void Start() override;

    void InitAnalytics();
    void InitRemote();
    void FetchDataAsync();
    void FetchComplete(const wk::RemoteTask& fetch);
    void GrabData();
    void ChangeGameData();

    // The ads manager's pacing mode named by a remote "typeDelay": exactly "delay" or "count";
    // anything else leaves the mode as it is.
    enum class PacingChoice { Unchanged, Delay, Count };
    static PacingChoice PacingFromText(const std::string& text);

    // The level text is stage and level joined by "_", e.g. "2_7".
    void StartLevel(const std::string& level);
    void FinishLevel(const std::string& level);
    void SkipLevel(const std::string& level);
    void LoseLevel(const std::string& level);
    void TutorialStart();
    void TutorialFinish();

  private:
    wk::Routine c_CheckDependencies();
    wk::Routine c_FetchComplete(wk::RemoteTaskPtr fetch);
    wk::Routine c_Activated(wk::RemoteTaskPtr activation);
    void Verbose(const std::string& line) const;
    void ReadInt(const char* key, int& field) const;
    void Report(const std::string& line, const std::string& event);
};
