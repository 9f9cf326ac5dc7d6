/*
 * Turns locale names into the game's language numbers and those numbers into short codes.
 * LanguageFromEnvironment walks the locale variables and hands each candidate to LanguageFromTag,
 * where Other means no match. The lookup is passed in, so the same search runs on the process
 * environment or on a caller's own table.
 */
#include "platform/device/language.h"

#include <array>
#include <cstdlib>
#include <string>
#include <utility>

namespace wk {

std::string_view LanguageCode(SystemLanguage lang) {
    // Indexed by the enum's value, so the order here must follow SystemLanguage. Other is 13, one
    // past the last entry, and falls to the empty result.
    static constexpr std::array<std::string_view, 13> kCodes = {
        "EN", "FR", "IT", "DE", "ES", "RU", "UK", "VI", "TR", "PT", "ZH_CN", "JA", "KO"};
    const auto i = static_cast<std::size_t>(lang);
    return i < kCodes.size() ? kCodes[i] : std::string_view{};
}

SystemLanguage LanguageFromTag(std::string_view tag) {
    std::string primary;
    for (char c : tag) {
        // Only the part before region, encoding or modifier counts: "pt-BR" and "PT_pt.UTF-8" both
        // become "pt".
        if (c == '_' || c == '-' || c == '.' || c == '@') break;
        primary += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    static constexpr std::pair<std::string_view, SystemLanguage> kMap[] = {
        {"en", SystemLanguage::English},    {"fr", SystemLanguage::French},
        {"it", SystemLanguage::Italian},    {"de", SystemLanguage::German},
        {"es", SystemLanguage::Spanish},    {"ru", SystemLanguage::Russian},
        {"be", SystemLanguage::Russian},    {"uk", SystemLanguage::Ukrainian},
        {"vi", SystemLanguage::Vietnamese}, {"tr", SystemLanguage::Turkish},
        {"pt", SystemLanguage::Portuguese}, {"zh", SystemLanguage::Chinese},
        {"ja", SystemLanguage::Japanese},   {"ko", SystemLanguage::Korean},
    };
    for (const auto& [code, lang] : kMap)
        if (primary == code) return lang;
    return SystemLanguage::Other;
}

SystemLanguage LanguageFromEnvironment(const EnvLookup& getenv) {
    if (const char* list = getenv("LANGUAGE"); list && *list) {
        std::string_view rest(list);
        while (!rest.empty()) {
            const std::size_t colon = rest.find(':');
            const SystemLanguage lang = LanguageFromTag(rest.substr(0, colon));
            // An unsupported entry only moves the search on: "sv:de" skips "sv" and gives German.
            if (lang != SystemLanguage::Other) return lang;
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = getenv(name);
        // The first non-empty variable decides even when it maps to Other, so LC_ALL=C hides
        // LANG=de_DE.
        if (v && *v) return LanguageFromTag(v);
    }
    return SystemLanguage::Other;
}

SystemLanguage LanguageFromEnvironment() {
    return LanguageFromEnvironment([](const char* name) { return std::getenv(name); });
}

}  // namespace wk
