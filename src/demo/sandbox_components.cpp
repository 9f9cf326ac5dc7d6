// Small components of the Sandbox scene: they make what happens there visible in the log.
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"

namespace app {

// Logs every entry into its trigger zone.
class TriggerLogger : public wk::Component {
  public:
    std::string label = "zone";
    static void Describe(wk::TypeBuilder<TriggerLogger>& t) {
        t.Setting("label", &TriggerLogger::label);
    }
    void OnTriggerEnter(const wk::Collision&) override {
        wk::Log::Write(label + ": entered (" + std::to_string(++entries_) + ")");
    }

  private:
    int entries_ = 0;
};

// Gone at the first tap, like an ice block.
class TapVanish : public wk::Component {
  public:
    std::string label = "block";
    static void Describe(wk::TypeBuilder<TapVanish>& t) { t.Setting("label", &TapVanish::label); }
    void OnTap() override {
        wk::Log::Write(label + ": tapped, vanishing");
        engine().Destroy(&gameObject());
    }
};

// The target of animation events: logs the event's argument.
class EventLogger : public wk::Component {
  public:
    std::string label = "event";
    static void Describe(wk::TypeBuilder<EventLogger>& t) {
        t.Setting("label", &EventLogger::label).Op("Log", &EventLogger::LogEvent);
    }
    void LogEvent(const nlohmann::json& arg) {
        wk::Log::Write(label + ": " + (arg.is_string() ? arg.get<std::string>() : arg.dump()));
    }
};

}  // namespace app

using app::EventLogger;
using app::TapVanish;
using app::TriggerLogger;
WK_COMPONENT(TriggerLogger)
WK_COMPONENT(TapVanish)
WK_COMPONENT(EventLogger)
