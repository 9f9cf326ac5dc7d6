#pragma once
// Every text the player reads, by ID, in the current language. The table (data/text/
// localisation.json: "Localisation" → text ID → language code → text) is loaded once per thread
// by the first manager; the current language comes from the stored choice "lang", else the
// device language if this build enables it, else English. Labels read the current language every
// frame (LocalisedText), so a change shows everywhere at once without any notification.
//
// Scene settings (all optional):
//   {"type": "LocalisationManager", "defaultFont": "",
//    "EN": true, "FR": true, ... "KO": true}   // the languages this build offers
//
// Like every controller's, the static state belongs to the engine's thread.
#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/registry.h"

namespace wk {
class Text;
}

class LocalisationManager : public wk::Component {
  public:
    // The names are the codes of the text table, of usedLang and of "lang".
    enum class Language { EN, FR, IT, DE, ES, RU, UK, VI, TR, PT, ZH_CN, JA, KO };
    static constexpr int kLanguageCount = 13;
    static constexpr const char* kLangKey = "lang";
    // The engine's built-in font, used for Vietnamese.
    static constexpr const char* kVietnameseFont = "Arial.ttf";

    // --- static state
    static inline thread_local Language curLang = Language::RU;  // until a manager decides
    static inline thread_local std::string file;                 // the table's text
    static inline thread_local nlohmann::json itemData;          // the parsed table
    static inline thread_local wk::Handle<LocalisationManager> instance;

    // --- settings
    std::string defaultFont;  // every language but VI; "" is the default family
    bool EN = true, FR = true, IT = true, DE = true, ES = true, RU = true, UK = true, VI = true,
         TR = true, PT = true, ZH_CN = true, JA = true, KO = true;

    // --- state
    std::vector<std::string> usedLang;  // codes of the enabled languages, in enumeration order

    static void Describe(wk::TypeBuilder<LocalisationManager>& t);
    void Awake() override;
    void OnDestroy() override;

    // The text of an ID in the current language. A language the ID lacks shows the English
    // text, an ID the table lacks shows the ID itself; either is logged once.
    static std::string GetValue(const std::string& name) { return Lookup(name); }
    // The same without a copy: the table's text, or `name` itself when there is none.
    static const std::string& Lookup(const std::string& name);
    static Language CurLang() { return curLang; }
    static void CurLang(Language value) { curLang = value; }
    // An unknown code selects English; the chosen code is stored in "lang" either way.
    static void SetLanguage(const std::string& ln);
    // Step through usedLang, wrapping; nothing when the current language is not in it.
    static void NextLangugage();
    static void PrevLangugage();
    // The language at launch: the stored choice, else the device's if enabled, else English.
    void DetectLanguage();

    static std::string_view Code(Language lang);
    bool Enabled(Language lang) const { return Flags()[static_cast<std::size_t>(lang)]; }

    // The font rule of every label that shows localised text: "Arial.ttf" for Vietnamese, the
    // manager's defaultFont otherwise (a label keeps its own font while there is no manager).
    static void ApplyFontRule(wk::Text& label);

    // Reads and checks the table unless this thread has it already. Throws LoadError.
    static void LoadTable();
    // Back to the state before any manager on this thread: RU, no table (tests).
    static void Forget();

  private:
    std::array<bool, kLanguageCount> Flags() const {
        return {EN, FR, IT, DE, ES, RU, UK, VI, TR, PT, ZH_CN, JA, KO};
    }
    static void Step(int direction);
    // Button targets for the static operations.
    void NextLanguageOp() { NextLangugage(); }
    void PrevLanguageOp() { PrevLangugage(); }
    void SetLanguageOp(const std::string& ln) { SetLanguage(ln); }
};
