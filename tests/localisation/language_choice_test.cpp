// Which language a launch shows, and stepping through the enabled ones on the settings screen.
#include "localisation/localisation_test_support.h"

namespace {

using Language = LocalisationManager::Language;

struct LaunchCase {
    const char* name;
    std::optional<std::string> stored;  // "lang" before the launch; nullopt: never set
    const char* device;                 // the system locale
    std::vector<std::string> enabled;   // empty: all thirteen
    Language shown;
    // What is on disk after the launch; nullopt when the language was only detected, since a
    // launch does not store that.
    std::optional<std::string> storedAfter;
};

class LanguageAtLaunch : public LocalisationTest {};

TEST_F(LanguageAtLaunch, StoredChoiceElseEnabledDeviceLanguageElseEnglish) {
    const LaunchCase cases[] = {
        {"Belarusian device shows Russian, nothing stored",
         {},
         "be_BY.UTF-8",
         {},
         Language::RU,
         {}},
        {"Japanese device with JA off shows English",
         {},
         "ja_JP.UTF-8",
         {"EN", "FR", "DE", "ZH_CN", "KO"},
         Language::EN,
         {}},
        {"Chinese Traditional device shows ZH_CN", {}, "zh_TW.UTF-8", {}, Language::ZH_CN, {}},
        {"Vietnamese device", {}, "vi_VN", {}, Language::VI, {}},
        {"unlisted device language shows English", {}, "nl_NL.UTF-8", {}, Language::EN, {}},
        {"English even with its own flag off", {}, "sv_SE", {"FR", "DE"}, Language::EN, {}},
        {"stored choice wins over the device", "DE", "fr_FR.UTF-8", {}, Language::DE, "DE"},
        {"stored disabled language is still applied",
         "KO",
         "fr_FR",
         {"EN", "FR", "DE"},
         Language::KO,
         "KO"},
        {"unrecognised stored code becomes EN", "Klingon", "fr_FR", {}, Language::EN, "EN"},
        {"codes are case-sensitive", "de", "fr_FR", {}, Language::EN, "EN"},
    };
    for (const LaunchCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row has to look like a first launch, so nothing stored by the row before may
        // remain.
        wk::Prefs::Default().DeleteAll();
        if (c.stored) wk::Prefs::Default().SetString(LocalisationManager::kLangKey, *c.stored);
        SetDevice(c.device);
        // The current language is static and outlives a manager; without this the next load could
        // keep the language of the row before.
        LocalisationManager::Forget();
        ASSERT_NE(
            Load(c.enabled.empty() ? nlohmann::json::object() : Only(c.enabled), {"menu_play"}),
            nullptr);
        EXPECT_EQ(LocalisationManager::CurLang(), c.shown);
        std::string code(LocalisationManager::Code(c.shown));
        // Compared with the table and not with a fixed word, so that a changed translation does
        // not break the test.
        EXPECT_EQ(Label("menu_play").text, TableText("menu_play", code));
        EXPECT_EQ(Label("Code").text, code);
        // Read from disk to see what the next launch would find. An unknown code has been
        // overwritten with EN there, while a known one stays even if its language is off.
        EXPECT_EQ(StoredLangOnDisk(), c.storedAfter);
    }
}

TEST_F(LanguageAtLaunch, RussianUntilTheFirstManagerDecides) {
    // No manager has been loaded yet: the language has its starting value and there is no text
    // table. The first load then decides by the device, here en_GB, and RU gives way to EN.
    EXPECT_EQ(LocalisationManager::CurLang(), Language::RU);
    EXPECT_TRUE(LocalisationManager::itemData.is_null());
    SetDevice("en_GB");
    Load();
    EXPECT_EQ(LocalisationManager::CurLang(), Language::EN);
}

class LanguageSteps : public LocalisationTest {};

TEST_F(LanguageSteps, NextAndPreviousWrapThroughTheEnabledLanguages) {
    // Stored before the load, so that the launch itself starts at DE, the last of the three.
    wk::Prefs::Default().SetString(LocalisationManager::kLangKey, "DE");
    LocalisationManager* m = Load(Only({"EN", "FR", "DE"}), {"settings"});
    ASSERT_NE(m, nullptr);
    // The order of this list is the order of the steps, so the wraps below depend on it.
    EXPECT_EQ(m->usedLang, (std::vector<std::string>{"EN", "FR", "DE"}));
    ASSERT_EQ(LocalisationManager::CurLang(), Language::DE);

    LocalisationManager::NextLangugage();  // DE is last: back to the first
    EXPECT_EQ(LocalisationManager::CurLang(), Language::EN);
    // A step is stored at once, without waiting for a frame.
    EXPECT_EQ(StoredLangOnDisk(), "EN");
    LocalisationManager::PrevLangugage();  // EN is first: on to the last
    EXPECT_EQ(LocalisationManager::CurLang(), Language::DE);
    EXPECT_EQ(StoredLangOnDisk(), "DE");
    // Steps inside the list, with no wrap: DE back to FR, then forward to DE again.
    LocalisationManager::PrevLangugage();
    EXPECT_EQ(LocalisationManager::CurLang(), Language::FR);
    LocalisationManager::NextLangugage();
    EXPECT_EQ(LocalisationManager::CurLang(), Language::DE);

    // The labels follow in the next frame.
    engine->Frame();
    EXPECT_EQ(Label("settings").text, TableText("settings", "DE"));
    EXPECT_EQ(Label("Code").text, "DE");
}

TEST_F(LanguageSteps, FromALanguageNotOfferedNeitherWayMoves) {
    wk::Prefs::Default().SetString(LocalisationManager::kLangKey, "KO");
    Load(Only({"EN", "FR", "DE"}));
    ASSERT_EQ(LocalisationManager::CurLang(), Language::KO);
    // KO is not in the list, so there is no place to step from. Both calls leave the language and
    // the stored code as they are, and do not jump to the first or last one offered.
    LocalisationManager::NextLangugage();
    EXPECT_EQ(LocalisationManager::CurLang(), Language::KO);
    LocalisationManager::PrevLangugage();
    EXPECT_EQ(LocalisationManager::CurLang(), Language::KO);
    EXPECT_EQ(StoredLangOnDisk(), "KO");
}

TEST_F(LanguageSteps, WithOneLanguageBothReselectItAndStoreIt) {
    SetDevice("it_IT");
    Load(Only({"IT"}));
    ASSERT_EQ(LocalisationManager::CurLang(), Language::IT);
    EXPECT_EQ(StoredLangOnDisk(), std::nullopt);  // detected, not chosen
    // In a list of one the step wraps onto the same language. It still counts as a choice: IT is
    // written to disk although nothing changes on the screen.
    LocalisationManager::NextLangugage();
    EXPECT_EQ(LocalisationManager::CurLang(), Language::IT);
    EXPECT_EQ(StoredLangOnDisk(), "IT");
}

}  // namespace
