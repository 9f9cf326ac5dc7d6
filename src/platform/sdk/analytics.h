#pragma once
// The analytics stand-in, one per engine (Analytics::Of(engine)): named events without
// parameters, the service's predefined login and tutorial events, and the collection switch.
// Events go to the engine's events log (Services::events(), service "analytics") while
// collection is on; without a log they are only noted in the debug log.
//
// Collection starts as analytics.collectionEnabled says (on in the shipped settings), as the
// phone SDK collects unless told not to.
#include <optional>
#include <string_view>

#include "platform/core/subsystem.h"

namespace wk {

class Engine;

class Analytics final : public Subsystem {
  public:
    static constexpr std::string_view kService = "analytics";
    // The predefined events, named as such services name them.
    static constexpr std::string_view kEventLogin = "login";
    static constexpr std::string_view kEventTutorialBegin = "tutorial_begin";
    static constexpr std::string_view kEventTutorialComplete = "tutorial_complete";

    explicit Analytics(Engine& engine) : engine_(engine) {}
    static Analytics& Of(Engine& engine);

    void SetCollectionEnabled(bool on) { collection_ = on; }
    bool CollectionEnabled();

    // False when the event was not recorded (collection off, or the log refused it).
    bool LogEvent(std::string_view name);

  private:
    Engine& engine_;
    std::optional<bool> collection_;
};

}  // namespace wk
