#pragma once
// The social network's logging operations. Nothing in the game calls them; the two that log
// write their line always.
//
//   {"type": "FacebookManager"}
#include <string>

#include "platform/core/handle.h"
#include "platform/core/registry.h"

class FacebookManager : public wk::Component {
  public:
    static inline thread_local wk::Handle<FacebookManager> instance;

    static void Describe(wk::TypeBuilder<FacebookManager>& t);
    void Awake() override { instance = this; }

    void LogAchievedLevelEvent(const std::string& level, float stars, const std::string& typeEvent);
    void LogAdsEvent(const std::string& type, const std::string& content);
    void LogBonusLevel_Event(int level, int id);
    void LogLevel_Event(int level, int coins);
    void LogLevelFail_Event(int level, int realLevel);
    void LogObenUnlocked_Event(int oven, int level);
};
