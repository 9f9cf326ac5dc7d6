#pragma once
// What the phone-service stand-ins share, one per engine (engine.Service<Services>()): their
// settings, the events log in the data folder and the HTTP client. The game's set-up opens the
// real ones (OpenForGame); tests give each engine settings and a log file of its own.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/subsystem.h"
#include "platform/net/http_client.h"
#include "platform/sdk/events_log.h"
#include "platform/sdk/service_config.h"

namespace wk {

class Engine;

class Services final : public Subsystem {
  public:
    explicit Services(Engine& engine);
    ~Services() override;

    static Services& Of(Engine& engine);

    // The shipped settings with the player's file and the environment over them, read on first
    // use unless set (a broken shipped file throws LoadError, as a broken scene does).
    const ServiceConfig& config();
    void SetConfig(ServiceConfig config);

    // The events log: none until opened, and events are then only noted in the debug log.
    EventsLog* events() { return events_.get(); }
    void OpenEventsLog(const std::filesystem::path& file, EventsLogLimits limits = {});

    // The settings, events.jsonl in the player's data folder and a deep link from the command
    // line, for a run of the game.
    void OpenForGame(std::string deepLink = {});

    // A deferred deep link handed to this run (the command line's --deep-link), "" for none.
    const std::string& deepLink() const { return deepLink_; }
    void SetDeepLink(std::string url) { deepLink_ = std::move(url); }

    // Made on first use; its worker thread ends with the engine.
    HttpClient& http();
    void SetHttpLimits(const HttpLimits& limits);

  private:
    Engine& engine_;
    std::optional<ServiceConfig> config_;
    std::unique_ptr<EventsLog> events_;
    std::unique_ptr<HttpClient> http_;
    HttpLimits httpLimits_;
    std::string deepLink_;
};

}  // namespace wk
