#pragma once
// Service settings for a test engine: the shipped file with the remote configuration's settings
// replaced by `remoteConfig` (a user file of the test's own), an events log in the test's folder.
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/paths.h"
#include "platform/sdk/services.h"

namespace testsupport {

inline void UseServiceSettings(wk::Engine& engine, const std::filesystem::path& dir,
                               const nlohmann::json& remoteConfig = nlohmann::json::object()) {
    const std::filesystem::path user = dir / "services.json";
    std::ofstream(user) << nlohmann::json{{"remoteConfig", remoteConfig}}.dump();
    wk::Services& services = wk::Services::Of(engine);
    services.SetConfig(
        wk::ServiceConfig::Load(wk::paths::Assets() / "config" / "services.json", user));
    services.OpenEventsLog(dir / "events.jsonl");
}

}  // namespace testsupport
