#pragma once
// A named-event sink for the debug log: with `verbose` on, Send writes the event and its
// parameters; nothing leaves the device. The rating prompt's events go through it.
//
//   {"type": "AnalyticsManager", "verbose": false}
#include <string>

#include "platform/core/handle.h"
#include "platform/core/registry.h"
#include "platform/sdk/events_log.h"

class AnalyticsManager : public wk::Component {
  public:
    static inline thread_local wk::Handle<AnalyticsManager> instance;

    bool verbose = false;

    static void Describe(wk::TypeBuilder<AnalyticsManager>& t);
    void Awake() override { instance = this; }

    // "Send Log: <name>, {Level: 12}" when the live manager is verbose; nothing otherwise.
    static void Send(const std::string& name, const wk::EventParams& params);
};
