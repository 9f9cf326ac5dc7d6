#pragma once
// Install attribution: connects at start and again when the player comes back after more than a
// minute away, asks for the deferred deep link and logs what it says, and offers two marker
// events for scene bindings. The API key is the `attribution.apiKey` setting of services.json
// (read at creation, never logged); the scene sets only the switch:
//
//   {"type": "TenjinManager", "isVerbose": false}
//
// "tenjinTime" holds the local date-time the app last went to the background, "" for none.
#include <string>

#include "platform/core/handle.h"
#include "platform/core/registry.h"
#include "platform/sdk/attribution.h"

class TenjinManager : public wk::Component {
  public:
    static inline thread_local wk::Handle<TenjinManager> instance;
    static constexpr const char* kTenjinTimeKey = "tenjinTime";
    // A return after more than this many seconds counts as a new session.
    static constexpr double kReconnectAfterSeconds = 60;

    std::string id;  // the service's API key
    bool isVerbose = false;
    wk::AttributionClient* inst = nullptr;

    static void Describe(wk::TypeBuilder<TenjinManager>& t);
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

    void TenjinConnect();
    void Marker_A();
    void Marker_B();
    void DeferredDeeplinkCallback(const wk::DeepLinkData& data);
};
