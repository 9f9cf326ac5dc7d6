/*
 * Builds one flat map of settings from JSON files and environment variables, then answers typed
 * lookups from it. Load fills the map from the shipped file, which alone fixes the settings that
 * exist and the kind of each; ApplyUserFile and then ApplyEnvironment only swap values inside it,
 * so their order decides who wins. KindOf names a value's type as a short text, and that text
 * serves both as the type check and as wording in messages. The typed getters go through Typed,
 * which finds the setting and compares kinds before converting.
 */
#include "platform/sdk/service_config.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <optional>

#include "platform/core/load_error.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/net/loggable_address.h"

namespace wk {
namespace {

using nlohmann::json;

// Settings go two deep; this only bounds what a hostile file costs to parse and destroy.
constexpr int kMaxDepth = 16;

// Thrown out of the parse callback to stop the parser at once; returning false there would only
// drop the value and parse on.
struct TooDeep {};

// A failed read leaves doc null, so callers test error before they look at doc.
struct Parsed {
    json doc;
    std::string error;  // "" when doc holds the file
};

// Never the parser's own message: it quotes the text it stopped at, which may be a secret.
Parsed ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {{}, "cannot open the file"};
    // One byte more than the limit is asked for, so a file of exactly 262144 bytes passes and a
    // longer one shows itself by filling the extra byte.
    std::string text(ServiceConfig::kMaxFileBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer sets the stream's fail bit, which is normal here; gcount
    // gives the bytes that really arrived.
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > ServiceConfig::kMaxFileBytes)
        return {{}, "larger than " + std::to_string(ServiceConfig::kMaxFileBytes >> 10) + " KiB"};
    try {
        // The depth is checked while parsing, so a deep file costs nothing to refuse.
        json doc = json::parse(text, [](int depth, json::parse_event_t, json&) {
            if (depth > kMaxDepth) throw TooDeep{};
            return true;
        });
        return {std::move(doc), {}};
    } catch (const TooDeep&) {
        // TooDeep is no json exception, so it needs its own handler. parse_error derives from
        // json::exception and must be caught before it, or the byte position would be lost.
        return {{}, "nested deeper than " + std::to_string(kMaxDepth) + " levels"};
    } catch (const json::parse_error& e) {
        return {{}, "not valid JSON near byte " + std::to_string(e.byte)};
    } catch (const json::exception&) {
        return {{}, "not valid JSON"};
    }
}

// The kind of a setting, or "" for a value that cannot be one.
std::string_view KindOf(const json& v) {
    // The views returned point at literals, so they stay valid after the value they describe is
    // replaced.
    if (v.is_string()) return "text";
    if (v.is_boolean()) return "true or false";
    // Must come before the is_number_integer test, which is true for unsigned values as well.
    // 9223372036854775808 is one above the int64 maximum and gets "", so Int can never meet a
    // value it cannot hold.
    if (v.is_number_unsigned())
        return v.get<std::uint64_t>() <= std::numeric_limits<std::int64_t>::max() ? "a whole number"
                                                                                  : "";
    if (v.is_number_integer()) return "a whole number";
    if (v.is_number_float()) return "a number";
    return "";
}

// A whole number does where a number is wanted, not the other way round.
bool Fits(std::string_view want, std::string_view have) {
    // The empty kind of an unusable value matches no real kind, so null, arrays and objects are
    // refused here without a test of their own.
    return want == have || (want == "a number" && have == "a whole number");
}

std::string JsonPath(std::string_view section, std::string_view name) {
    return "/" + std::string(section) + "/" + std::string(name);
}

// IsName keeps dots out of shipped names, so each stored key has exactly one dot. ApplyEnvironment
// relies on that to split the key again.
std::string Key(std::string_view section, std::string_view name) {
    return std::string(section) + "." + std::string(name);
}

bool IsName(std::string_view s) {
    // The empty check comes first because front() below needs at least one character.
    if (s.empty() || s.size() > 64) return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    // A leading digit is refused too: "2ads" is no name, "ads2" is.
    return s.front() < '0' || s.front() > '9';
}

// Text from the environment read as a value of `kind`; nullopt when it is not one.
std::optional<json> FromText(const std::string& text, std::string_view kind) {
    // Text is taken as it stands, the empty text included.
    if (kind == "text") return json(text);
    if (kind == "true or false") {
        if (text == "true" || text == "1") return json(true);
        if (text == "false" || text == "0") return json(false);
        return std::nullopt;
    }
    const char* end = text.data() + text.size();
    if (kind == "a whole number") {
        std::int64_t v = 0;
        auto [p, ec] = std::from_chars(text.data(), end, v);
        // from_chars skips no blanks and stops at the first character that does not belong, so
        // "12x" leaves p before the x and is refused. A number beyond int64 comes back as an error
        // in ec.
        if (ec != std::errc() || p != end || text.empty()) return std::nullopt;
        return json(v);
    }
    double v = 0;
    auto [p, ec] = std::from_chars(text.data(), end, v);
    // from_chars also reads "inf" and "nan", which JSON cannot express, hence the isfinite test.
    if (ec != std::errc() || p != end || text.empty() || !std::isfinite(v)) return std::nullopt;
    // Stored as a floating value even for "3", so the setting's kind remains "a number".
    return json(v);
}

}  // namespace

// Compares the end of the name with lower-case tails, folding only A to Z: "sdkKey" ends in "Key",
// which folds to "key" and matches. The tails must stay in lower case, since they are not folded.
bool ServiceConfig::IsSecret(std::string_view name) {
    auto endsWith = [&](std::string_view tail) {
        if (name.size() < tail.size()) return false;
        const std::string_view end = name.substr(name.size() - tail.size());
        for (std::size_t i = 0; i < tail.size(); ++i) {
            char c = end[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != tail[i]) return false;
        }
        return true;
    };
    return endsWith("key") || endsWith("secret") || endsWith("token") || endsWith("password");
}

std::string ServiceConfig::EnvName(std::string_view section, std::string_view name) {
    std::string out = "WAKEUP";
    for (std::string_view part : {section, name}) {
        out += '_';
        char prev = '_';
        for (char c : part) {
            const bool upper = c >= 'A' && c <= 'Z';
            // A capital gets '_' only after a character that is neither a capital nor the start of
            // a part. "sdkKey" gives SDK_KEY and "unitID" gives UNIT_ID, while "URLPath" stays
            // URLPATH.
            if (upper && prev != '_' && !(prev >= 'A' && prev <= 'Z')) out += '_';
            out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
            prev = c;
        }
    }
    return out;
}

// The user path may be empty, which ApplyUserFile takes as no user file.
ServiceConfig ServiceConfig::Load() {
    return Load(paths::Assets() / "config" / "services.json", UserServicesFile());
}

ServiceConfig ServiceConfig::Load(const std::filesystem::path& shipped,
                                  const std::filesystem::path& user) {
    ServiceConfig config;
    config.shipped_ = shipped.string();
    Parsed parsed = ReadFile(shipped);
    if (!parsed.error.empty()) throw LoadError(config.shipped_, "", parsed.error);
    if (!parsed.doc.is_object()) throw LoadError(config.shipped_, "", "not an object of sections");
    std::map<std::string, std::string> envNames;  // variable -> setting, to catch two in one
    for (const auto& [section, settings] : parsed.doc.items()) {
        if (!IsName(section))
            throw LoadError(config.shipped_, "/" + section,
                            "a section name is letters and digits, up to 64");
        if (!settings.is_object())
            throw LoadError(config.shipped_, "/" + section, "not an object of settings");
        for (const auto& [name, value] : settings.items()) {
            const std::string path = JsonPath(section, name);
            if (!IsName(name))
                throw LoadError(config.shipped_, path,
                                "a setting name is letters and digits, up to 64");
            if (KindOf(value).empty())
                throw LoadError(config.shipped_, path, "a setting is text, a number or true/false");
            const std::string env = EnvName(section, name);
            // Different settings can map to one variable: a.bC and aB.c both give WAKEUP_A_B_C.
            // emplace keeps the earlier entry, so at names the setting that came first.
            if (auto [at, fresh] = envNames.emplace(env, path); !fresh)
                throw LoadError(config.shipped_, path,
                                "shares the variable " + env + " with " + at->second);
            config.settings_[Key(section, name)] = {value, "shipped file"};
        }
    }
    // The environment goes last to win over the user file, and both need the shipped settings in
    // place to know the kinds.
    config.ApplyUserFile(user);
    config.ApplyEnvironment();
    return config;
}

void ServiceConfig::ApplyUserFile(const std::filesystem::path& user) {
    std::error_code ec;
    // With an error code, exists reports a failure as false instead of throwing, so a path that
    // cannot be examined counts as no file.
    if (user.empty() || !std::filesystem::exists(user, ec)) return;
    const std::string file = user.string();
    auto fault = [&](const std::string& path, const std::string& what) {
        Log::Write("Services: " + file + ": " + (path.empty() ? "/" : path) + ": " + what);
    };
    Parsed parsed = ReadFile(user);
    if (!parsed.error.empty()) return fault("", parsed.error + "; the shipped settings stay");
    if (!parsed.doc.is_object())
        return fault("", "not an object of sections; the shipped settings stay");
    for (const auto& [section, settings] : parsed.doc.items()) {
        if (!settings.is_object()) {
            fault("/" + section, "not an object of settings; ignored");
            continue;
        }
        for (const auto& [name, value] : settings.items()) {
            const std::string path = JsonPath(section, name);
            // User names need no IsName check: one that matches no stored key is logged and
            // skipped, so this layer never adds a setting.
            auto it = settings_.find(Key(section, name));
            if (it == settings_.end()) {
                fault(path, "no such setting; ignored");
                continue;
            }
            const std::string_view want = KindOf(it->second.value);
            const std::string_view have = KindOf(value);
            if (!Fits(want, have)) {
                fault(path,
                      (have.empty() ? std::string("is not text, a number or true/false")
                                    : "is " + std::string(have) + ", not " + std::string(want)) +
                          "; the shipped value stays");
                continue;
            }
            // A whole number where a number is wanted is kept as one, so the kind stays.
            it->second = {want == "a number" ? json(value.get<double>()) : value, "user file"};
            // Logged after the assignment, since Describe looks the setting up again and shows the
            // new value and its source.
            Log::Write("Services: " + Describe(section, name));
        }
    }
}

void ServiceConfig::ApplyEnvironment() {
    // Only values change in this loop, never keys, so iterating while assigning is sound.
    for (auto& [key, setting] : settings_) {
        const std::size_t dot = key.find('.');
        const std::string section = key.substr(0, dot), name = key.substr(dot + 1);
        const std::string env = EnvName(section, name);
        const char* text = std::getenv(env.c_str());
        // Unset and empty differ: an empty variable replaces a text setting with "", but is
        // refused for the other kinds.
        if (!text) continue;
        const std::string_view kind = KindOf(setting.value);
        std::optional<json> value = FromText(text, kind);
        if (!value) {
            // Names the variable and the expected kind but not the text found, which may be a
            // secret.
            Log::Write("Services: environment " + env + ": is not " + std::string(kind) +
                       "; the value from the " + setting.from + " stays");
            continue;
        }
        setting = {std::move(*value), env};
        Log::Write("Services: " + Describe(section, name));
    }
}

const ServiceConfig::Setting* ServiceConfig::Find(std::string_view section,
                                                  std::string_view name) const {
    // The pointer refers into the map and holds only as long as that entry and this object live.
    auto it = settings_.find(Key(section, name));
    return it == settings_.end() ? nullptr : &it->second;
}

const json* ServiceConfig::Typed(std::string_view section, std::string_view name,
                                 std::string_view type) const {
    const Setting* s = Find(section, name);
    if (!s) return nullptr;
    // A missing setting returned silently above; a wrong kind is logged. A stored 3 may be read by
    // Double, but a stored 3.5 read by Int gives the fallback.
    if (!Fits(type, KindOf(s->value))) {
        Log::Write("Services: " + Key(section, name) + " is " + std::string(KindOf(s->value)) +
                   ", read as " + std::string(type) + "; the default is used");
        return nullptr;
    }
    return &s->value;
}

std::string ServiceConfig::String(std::string_view section, std::string_view name,
                                  const std::string& fallback) const {
    const json* v = Typed(section, name, "text");
    return v ? v->get<std::string>() : fallback;
}

std::int64_t ServiceConfig::Int(std::string_view section, std::string_view name,
                                std::int64_t fallback) const {
    const json* v = Typed(section, name, "a whole number");
    return v ? v->get<std::int64_t>() : fallback;
}

double ServiceConfig::Double(std::string_view section, std::string_view name,
                             double fallback) const {
    const json* v = Typed(section, name, "a number");
    return v ? v->get<double>() : fallback;
}

bool ServiceConfig::Bool(std::string_view section, std::string_view name, bool fallback) const {
    const json* v = Typed(section, name, "true or false");
    return v ? v->get<bool>() : fallback;
}

std::string ServiceConfig::Describe(std::string_view section, std::string_view name) const {
    const Setting* s = Find(section, name);
    const std::string key = Key(section, name);
    if (!s) return key + " is not a setting";
    std::string shown;
    // The secret test precedes the address test, so a secret that is an address is masked whole.
    // An empty one is shown as such, to tell an unset secret from a filled one.
    if (IsSecret(name))
        shown = s->value.is_string() && s->value.get_ref<const std::string&>().empty() ? "(empty)"
                                                                                       : "(secret)";
    else if (s->value.is_string() &&
             s->value.get_ref<const std::string&>().find("://") != std::string::npos)
        // An address may carry a password or a token of its own.
        shown = json(LoggableAddress(s->value.get_ref<const std::string&>()))
                    .dump(-1, ' ', false, json::error_handler_t::replace);
    else
        // Replacing bad UTF-8 from the environment rather than throwing; controls are escaped.
        shown = s->value.dump(-1, ' ', false, json::error_handler_t::replace);
    return key + " = " + shown + " (" + s->from + ")";
}

std::filesystem::path UserServicesFile() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    std::filesystem::path dir;
    // A variable set to nothing counts as unset, so an empty XDG_CONFIG_HOME falls through to
    // HOME.
    if (xdg && *xdg)
        dir = std::filesystem::path(xdg);
    else if (home && *home)
        dir = std::filesystem::path(home) / ".config";
    else
        return {};  // nowhere to look: the shipped settings and the environment only
    return dir / "wakeup" / "services.json";
}

}  // namespace wk
