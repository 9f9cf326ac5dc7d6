/*
 * Writes two kinds of event as log lines and accepts the other event calls without acting on them;
 * nothing is sent from here.
 */
#include "services/facebook_manager.h"

#include "platform/core/log.h"

void FacebookManager::Describe(wk::TypeBuilder<FacebookManager>&) {}

// The star count and the event type are accepted but left out of the line.
void FacebookManager::LogAchievedLevelEvent(const std::string& level, float, const std::string&) {
    wk::Log::Write("FB log progression FB.Level " + level);
}

void FacebookManager::LogAdsEvent(const std::string& type, const std::string& content) {
    wk::Log::Write("FB log event " + type + " content " + content);
}

// Kept for the network's event set; they record nothing.
void FacebookManager::LogBonusLevel_Event(int, int) {}
void FacebookManager::LogLevel_Event(int, int) {}
void FacebookManager::LogLevelFail_Event(int, int) {}
void FacebookManager::LogObenUnlocked_Event(int, int) {}

WK_COMPONENT(FacebookManager)
