#pragma once
// The device's language, reduced to the languages the game is translated into.
#include <functional>
#include <string_view>

namespace wk {

// Values follow the game's language numbering, so a cast carries them over.
enum class SystemLanguage {
    English = 0,
    French = 1,
    Italian = 2,
    German = 3,
    Spanish = 4,
    Russian = 5,
    Ukrainian = 6,
    Vietnamese = 7,
    Turkish = 8,
    Portuguese = 9,
    Chinese = 10,
    Japanese = 11,
    Korean = 12,
    Other = 13,  // any language the game has no text for (and the "C" locale)
};

// The game's code of a language: "EN", "FR", … "ZH_CN", "JA", "KO"; "" for Other.
std::string_view LanguageCode(SystemLanguage lang);

// A locale name or language tag: "de_DE.UTF-8", "pt-BR", "zh_TW", "be_BY@latin", "ja".
// Belarusian reads as Russian; every Chinese variant as Chinese.
SystemLanguage LanguageFromTag(std::string_view tag);

// From the environment as gettext orders it: the first entry of LANGUAGE (a ':' list) that
// names one of ours, else the first set of LC_ALL, LC_MESSAGES, LANG.
using EnvLookup = std::function<const char*(const char* name)>;
SystemLanguage LanguageFromEnvironment(const EnvLookup& getenv);
SystemLanguage LanguageFromEnvironment();  // the process environment

}  // namespace wk
