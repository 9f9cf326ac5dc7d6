/*
 * Loads the text table, chooses the current language and looks up texts in it. Awake needs a valid
 * table before it publishes the instance, lists the enabled languages and picks one from the
 * stored choice or the device. Lookup then falls back from the current language to English to the
 * text ID itself, so a label has something to show.
 */
#include "localisation/localisation_manager.h"

#include <set>

#include "localisation/text_resource.h"
#include "platform/core/load_error.h"
#include "platform/core/log.h"
#include "platform/device/device.h"
#include "platform/device/language.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/text.h"

using Language = LocalisationManager::Language;

namespace {

constexpr const char* kTableName = "localisation";
constexpr const char* kTableRoot = "Localisation";

// Kept per thread and outside the manager, so a later manager on the same thread does not read the
// table again. Forget clears it.
thread_local bool g_loaded = false;
// Missing texts are logged once each, not once per label per frame.
thread_local std::set<std::string> g_reported;

void ReportOnce(const std::string& line) {
    // The whole line is the key: an ID missing in two languages is logged once for each of them.
    if (g_reported.insert(line).second) wk::Log::Write(line);
}

// Every text ID holds an object, and every text of a language of ours is a string; members
// beyond these are ignored.
void CheckTable(const nlohmann::json& doc, const std::string& file) {
    if (!doc.is_object()) throw wk::LoadError(file, "", "the table must be a JSON object");
    auto root = doc.find(kTableRoot);
    if (root == doc.end())
        throw wk::LoadError(file, "", std::string("no \"") + kTableRoot + "\" member");
    if (!root->is_object())
        throw wk::LoadError(file, TextResource::Pointer({kTableRoot}),
                            "expected an object of text IDs, got " + wk::DescribeJsonType(*root));
    for (const auto& [id, texts] : root->items()) {
        if (!texts.is_object())
            throw wk::LoadError(
                file, TextResource::Pointer({kTableRoot, id}),
                "expected an object of texts by language code, got " + wk::DescribeJsonType(texts));
        // Goes through every known language, whether enabled or not. A missing text passes here,
        // since Lookup has fallbacks for it; only a text of the wrong type is refused.
        for (int i = 0; i < LocalisationManager::kLanguageCount; ++i) {
            std::string_view code = LocalisationManager::Code(static_cast<Language>(i));
            auto text = texts.find(code);
            if (text != texts.end() && !text->is_string())
                throw wk::LoadError(file, TextResource::Pointer({kTableRoot, id, code}),
                                    "expected a text, got " + wk::DescribeJsonType(*text));
        }
    }
}

}  // namespace

void LocalisationManager::Describe(wk::TypeBuilder<LocalisationManager>& t) {
    // Created before the other objects of its scene, so their first moments find the table.
    t.Order(-40)
        .Setting("defaultFont", &LocalisationManager::defaultFont)
        .Setting("EN", &LocalisationManager::EN)
        .Setting("FR", &LocalisationManager::FR)
        .Setting("IT", &LocalisationManager::IT)
        .Setting("DE", &LocalisationManager::DE)
        .Setting("ES", &LocalisationManager::ES)
        .Setting("RU", &LocalisationManager::RU)
        .Setting("UK", &LocalisationManager::UK)
        .Setting("VI", &LocalisationManager::VI)
        .Setting("TR", &LocalisationManager::TR)
        .Setting("PT", &LocalisationManager::PT)
        .Setting("ZH_CN", &LocalisationManager::ZH_CN)
        .Setting("JA", &LocalisationManager::JA)
        .Setting("KO", &LocalisationManager::KO)
        .Op("NextLangugage", &LocalisationManager::NextLanguageOp)
        .Op("PrevLangugage", &LocalisationManager::PrevLanguageOp)
        .Op("SetLanguage", &LocalisationManager::SetLanguageOp);
}

// The cast goes by number alone. A language inserted in one enum and not at the same place in the
// other would shift the codes, and with them the texts found and the choice stored.
std::string_view LocalisationManager::Code(Language lang) {
    // The device module numbers languages the same way.
    return wk::LanguageCode(static_cast<wk::SystemLanguage>(lang));
}

void LocalisationManager::LoadTable() {
    if (g_loaded) return;
    TextResource res = TextResource::Load(kTableName);
    // Throws before anything is stored, so after a bad table g_loaded is still false and the next
    // call tries again. The moves must come after it, because it reads both parts of `res`.
    CheckTable(res.data, res.file);
    file = std::move(res.text);
    itemData = std::move(res.data);
    g_loaded = true;
}

// Puts the shared state back so that the next LoadTable reads the file again. The language stored
// in the preferences is not touched.
void LocalisationManager::Forget() {
    curLang = Language::RU;
    file.clear();
    itemData = nullptr;
    instance.reset();
    g_loaded = false;
    g_reported.clear();
}

// ------------------------------------------------------------------ life

void LocalisationManager::Awake() {
    // A table that does not load leaves no half-made manager behind.
    LoadTable();
    instance = this;
    // Filled in enum order, which is the order in which Step walks the languages.
    usedLang.clear();
    for (int i = 0; i < kLanguageCount; ++i)
        if (Enabled(static_cast<Language>(i)))
            usedLang.emplace_back(Code(static_cast<Language>(i)));
    DetectLanguage();
}

void LocalisationManager::OnDestroy() {
    // If another manager has already taken the place, its pointer must survive the destruction of
    // this one.
    if (instance.get() == this) instance.reset();
}

// ------------------------------------------------------------------ language

void LocalisationManager::DetectLanguage() {
    // A stored code goes through SetLanguage, which writes it back: one that matches no known
    // language is replaced by EN in the preferences too.
    std::string stored = wk::Prefs::Default().GetString(kLangKey);
    if (!stored.empty()) {
        // The player's choice stands even if this build no longer offers it.
        SetLanguage(stored);
        return;
    }
    // Not stored: until the player picks one, detection runs again at every launch.
    wk::SystemLanguage device = wk::Device::ThisThread().Language();
    // English stands in both for a device language outside the known ones and for one that is not
    // enabled.
    Language lang = Language::EN;
    if (device != wk::SystemLanguage::Other) {
        auto mapped = static_cast<Language>(device);
        if (Enabled(mapped)) lang = mapped;
    }
    // Assigned directly, because SetLanguage would store the detected language as if the player
    // had chosen it.
    curLang = lang;
}

// The match is exact, including case. The loop leaves out index 0, so its code ends in English
// just as an unknown code does.
void LocalisationManager::SetLanguage(const std::string& ln) {
    Language lang = Language::EN;
    for (int i = 1; i < kLanguageCount; ++i)
        if (ln == Code(static_cast<Language>(i))) lang = static_cast<Language>(i);
    curLang = lang;
    wk::Prefs::Default().SetString(kLangKey, Code(lang));
}

void LocalisationManager::Step(int direction) {
    LocalisationManager* m = instance.get();
    // Without a live manager there is no list to step through. The empty test also protects the
    // size() - 1 below from wrapping around.
    if (!m || m->usedLang.empty()) return;
    const auto& used = m->usedLang;
    std::string_view code = Code(curLang);
    std::size_t p = 0;
    while (p < used.size() && used[p] != code) ++p;
    if (p == used.size()) return;  // a stored language this build does not offer
    const std::size_t last = used.size() - 1;
    // Wraps at both ends: with EN, FR, RU enabled, +1 from RU gives index 0, EN, and -1 from EN
    // gives index 2, RU. With a single language the step lands on it again.
    if (direction > 0)
        SetLanguage(used[p == last ? 0 : p + 1]);
    else
        SetLanguage(used[p == 0 ? last : p - 1]);
}

void LocalisationManager::NextLangugage() {
    Step(+1);
}

void LocalisationManager::PrevLangugage() {
    Step(-1);
}

// ------------------------------------------------------------------ texts

const std::string& LocalisationManager::Lookup(const std::string& name) {
    const nlohmann::json& texts =
        TextResource::Member(TextResource::Member(itemData, kTableRoot), name);
    std::string_view code = Code(curLang);
    // Any string counts as a text, even an empty one, so an empty entry is shown as it is and does
    // not fall back to English.
    if (const auto& text = TextResource::Member(texts, code); text.is_string())
        return text.get_ref<const std::string&>();
    if (const auto& english = TextResource::Member(texts, "EN"); english.is_string()) {
        ReportOnce("Localisation: no " + std::string(code) + " text for \"" + name +
                   "\"; showing English");
        return english.get_ref<const std::string&>();
    }
    ReportOnce("Localisation: no text \"" + name + "\"");
    // This is a reference to the caller's own argument, so a result kept longer than `name` would
    // dangle.
    return name;
}

// Vietnamese labels get their own font with or without a manager. For other languages the
// manager's default font replaces whatever the label has, which also undoes the Vietnamese font
// after a switch; with no manager the label keeps its font.
void LocalisationManager::ApplyFontRule(wk::Text& label) {
    if (curLang == Language::VI) {
        if (label.font != kVietnameseFont) label.font = kVietnameseFont;
        return;
    }
    if (LocalisationManager* m = instance.get(); m && label.font != m->defaultFont)
        label.font = m->defaultFont;
}

WK_COMPONENT(LocalisationManager)
