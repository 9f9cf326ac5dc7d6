/*
 * Keeps settings and an HTTP client that are built on first use, beside an events log that exists
 * once one of the open calls has made it.
 */
#include "platform/sdk/services.h"

#include "platform/core/engine.h"

namespace wk {

Services::Services(Engine& engine) : engine_(engine) {}
Services::~Services() = default;

Services& Services::Of(Engine& engine) {
    return engine.Service<Services>();
}

const ServiceConfig& Services::config() {
    if (!config_) config_ = ServiceConfig::Load();
    return *config_;
}

void Services::SetConfig(ServiceConfig config) {
    config_ = std::move(config);
}

void Services::OpenEventsLog(const std::filesystem::path& file, EventsLogLimits limits) {
    events_ = std::make_unique<EventsLog>(file, engine_.clock(), limits);
}

void Services::OpenForGame(std::string deepLink) {
    // Loads the settings now, so a broken file throws before the log is opened.
    config();
    OpenEventsLog(EventsLog::DefaultFile());
    deepLink_ = std::move(deepLink);
}

HttpClient& Services::http() {
    if (!http_) http_ = std::make_unique<HttpClient>(httpLimits_);
    return *http_;
}

void Services::SetHttpLimits(const HttpLimits& limits) {
    httpLimits_ = limits;
    // The next http() builds a client with the new limits; references from earlier calls dangle.
    http_.reset();
}

}  // namespace wk
