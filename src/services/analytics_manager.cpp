/*
 * Writes an event as one log line while a live manager has verbose on, and drops it before any
 * text is built otherwise.
 */
#include "services/analytics_manager.h"

#include <sstream>
#include <variant>

#include "platform/core/log.h"

void AnalyticsManager::Describe(wk::TypeBuilder<AnalyticsManager>& t) {
    t.Setting("verbose", &AnalyticsManager::verbose);
}

void AnalyticsManager::Send(const std::string& name, const wk::EventParams& params) {
    AnalyticsManager* live = instance.get();
    if (!live || !live->verbose) return;
    std::ostringstream text;
    text << "Send Log: " << name << ", {";
    for (std::size_t i = 0; i < params.size(); ++i) {
        text << (i ? ", " : "") << params[i].first << ": ";
        // The value is a variant; the lambda streams whichever alternative it holds.
        std::visit([&](const auto& v) { text << v; }, params[i].second);
    }
    text << "}";
    wk::Log::Write(text.str());
}

WK_COMPONENT(AnalyticsManager)
