#pragma once
// A headless engine with a preference store file in a scratch folder, a chosen device language
// and a fresh localisation state, and scenes of one manager and a few labels.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "localisation/localisation_manager.h"
#include "localisation/localised_text.h"
#include "localisation/text_resource.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/device/device.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/text.h"
#include "support/temp_dir.h"

class LocalisationTest : public ::testing::Test {
  protected:
    using Language = LocalisationManager::Language;
    wk::Log::Quiet quiet;

    LocalisationTest() {
        LocalisationManager::Forget();
        wk::Prefs::OpenDefault(prefsFile);
    }
    ~LocalisationTest() override {
        engine.reset();
        wk::Device::ThisThread().SetLanguageOverride(std::nullopt);
        LocalisationManager::Forget();
        wk::Prefs::CloseDefault();
    }

    static void SetDevice(const char* localeTag) {
        wk::Device::ThisThread().SetLanguageOverride(wk::LanguageFromTag(localeTag));
    }

    // A manager with `settings` and one label per text ID, named "Canvas/<ID>", and the
    // settings screen's code label "Canvas/Code".
    static nlohmann::json Scene(const nlohmann::json& settings,
                                const std::vector<std::string>& ids) {
        nlohmann::json manager = {{"type", "LocalisationManager"}};
        if (settings.is_object()) manager.update(settings);
        nlohmann::json labels = nlohmann::json::array();
        auto label = [](const std::string& name, nlohmann::json driver) {
            return nlohmann::json{{"name", name},
                                  {"components",
                                   {{{"type", "RectTransform"}, {"sizeDelta", {400, 60}}},
                                    {{"type", "Text"}, {"text", "scene text"}},
                                    std::move(driver)}}};
        };
        for (const auto& id : ids)
            labels.push_back(label(id, {{"type", "LocalisedText"}, {"ID", id}}));
        labels.push_back(label("Code", {{"type", "LocalisationButton"}}));
        return {
            {"objects",
             {{{"name", "Localisation"}, {"components", {manager}}},
              {{"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}}, {"children", labels}}}}};
    }

    // Loads the scene in a new engine (the previous one goes first).
    LocalisationManager* Load(const nlohmann::json& settings = nlohmann::json::object(),
                              const std::vector<std::string>& ids = {}) {
        engine.reset();
        engine.emplace();
        engine->prefs().Open(prefsFile);  // each engine has its own store: the same file
        engine->LoadSceneFromJson("Main", Scene(settings, ids), "Main.json", wk::LoadMode::Single);
        engine->Frame();
        return LocalisationManager::instance.get();
    }

    // Only these languages on.
    static nlohmann::json Only(const std::vector<std::string>& codes) {
        nlohmann::json flags;
        for (int i = 0; i < LocalisationManager::kLanguageCount; ++i) {
            std::string code(LocalisationManager::Code(static_cast<Language>(i)));
            flags[code] = std::find(codes.begin(), codes.end(), code) != codes.end();
        }
        return flags;
    }

    wk::Text& Label(const std::string& name) {
        wk::GameObject* obj = engine->Find("Canvas/" + name);
        EXPECT_NE(obj, nullptr) << name;
        return *obj->GetComponent<wk::Text>();
    }

    // The table's own text, so tests do not restate translations.
    static std::string TableText(const std::string& id, const std::string& code) {
        return LocalisationManager::itemData["Localisation"][id][code].get<std::string>();
    }

    // The stored "lang" as a fresh store reads it back from the file; nullopt when absent.
    std::optional<std::string> StoredLangOnDisk() {
        wk::Prefs::CloseDefault();
        std::optional<std::string> out;
        {
            wk::Prefs reread(prefsFile);
            if (reread.HasKey(LocalisationManager::kLangKey))
                out = reread.GetString(LocalisationManager::kLangKey);
        }
        wk::Prefs::OpenDefault(prefsFile);
        return out;
    }

    // Writes a text table of our own to the scratch folder, where the lookup finds it first.
    void UseTable(const std::string& content) {
        std::ofstream(dir / "localisation.json", std::ios::binary) << content;
        TextResource::AddSearchDir(dir.Path());
        LocalisationManager::Forget();
    }

    testsupport::TempDir dir;
    std::filesystem::path prefsFile = dir / "prefs.db";
    std::optional<wk::Engine> engine;
};
