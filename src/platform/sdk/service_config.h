#pragma once
// Settings of the phone services (SDK key, unit ids, API keys, addresses), from three layers:
//   1. the shipped file, data/config/services.json: every setting there is, with its type;
//   2. the user file, $XDG_CONFIG_HOME/wakeup/services.json (else ~/.config/wakeup/...),
//      whose members replace the shipped ones of the same section and name;
//   3. the environment: WAKEUP_<SECTION>_<NAME>, both in upper case with '_' before each
//      capital of a camelCase name (ads.sdkKey is WAKEUP_ADS_SDK_KEY, remoteConfig.address is
//      WAKEUP_REMOTE_CONFIG_ADDRESS).
// A later layer wins. The shipped file is ours: a fault in it is a load error. The user file and
// the environment are the player's: a fault there is one log line naming where, and the value
// below stays, so the game plays on. Secret settings (see IsSecret) never reach the log.
#include <cstdint>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace wk {

class ServiceConfig {
  public:
    // Bytes of either file; a larger one is refused before it is read.
    static constexpr std::size_t kMaxFileBytes = 256u << 10;

    // The shipped file in the assets and the user file in the config folder.
    static ServiceConfig Load();
    // Throws LoadError (file and JSON path) when the shipped file is missing or broken. A missing
    // user file is no fault.
    static ServiceConfig Load(const std::filesystem::path& shipped,
                              const std::filesystem::path& user);

    // The value of section.name, or `fallback` when there is no such setting or it is of
    // another type (a programmer's mistake, logged).
    std::string String(std::string_view section, std::string_view name,
                       const std::string& fallback = {}) const;
    std::int64_t Int(std::string_view section, std::string_view name,
                     std::int64_t fallback = 0) const;
    double Double(std::string_view section, std::string_view name, double fallback = 0) const;
    bool Bool(std::string_view section, std::string_view name, bool fallback = false) const;

    // "section.name = value (from where)" for the log; a secret's value is masked.
    std::string Describe(std::string_view section, std::string_view name) const;

    // A secret by its name: it ends in "key", "secret", "token" or "password" in any case.
    static bool IsSecret(std::string_view name);
    // The variable that overrides section.name.
    static std::string EnvName(std::string_view section, std::string_view name);

  private:
    struct Setting {
        nlohmann::json value;
        std::string from;  // "shipped file", "user file" or the variable's name
    };
    const Setting* Find(std::string_view section, std::string_view name) const;
    const nlohmann::json* Typed(std::string_view section, std::string_view name,
                                std::string_view type) const;
    void ApplyUserFile(const std::filesystem::path& user);
    void ApplyEnvironment();

    std::string shipped_;                                   // the shipped file, for messages
    std::map<std::string, Setting, std::less<>> settings_;  // by "section.name"
};

// $XDG_CONFIG_HOME/wakeup/services.json, else ~/.config/wakeup/services.json.
std::filesystem::path UserServicesFile();

}  // namespace wk
