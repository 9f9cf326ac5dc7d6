// The text tables as the game reads them from data/text: the bytes are written as both the text
// table (localisation.json) and the level value table (levels.json) in a scratch folder searched
// first; each is loaded and checked, and what it holds looked up: every text ID in every
// language, every value of every level.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "localisation/localisation_manager.h"
#include "localisation/read_json.h"
#include "localisation/text_resource.h"
#include "platform/core/load_error.h"
#include "platform/core/log.h"
#include "support/scratch_dir.h"

namespace {

struct Folder {
    fuzzsupport::ScratchDir root{"text"};
    Folder() {
        wk::Log::SetEchoToStderr(false);
        TextResource::AddSearchDir(root.Path());
    }
};

// Every ID in every language. A text the table holds is the one shown: anything else is a fault
// of the lookup, not of the data.
void LookUpTexts() {
    const auto& ids = TextResource::Member(LocalisationManager::itemData, "Localisation");
    for (int i = 0; i < LocalisationManager::kLanguageCount; ++i) {
        const auto lang = static_cast<LocalisationManager::Language>(i);
        LocalisationManager::CurLang(lang);
        for (auto& [id, texts] : ids.items()) {
            const std::string& shown = LocalisationManager::Lookup(id);
            const auto& own = TextResource::Member(texts, LocalisationManager::Code(lang));
            if (own.is_string() && shown != own.get_ref<const std::string&>()) std::abort();
        }
    }
    LocalisationManager::Lookup("no such text ID");
}

void LookUpLevelValues(const nlohmann::json& table) {
    ReadJson reader;
    reader.itemData = table;
    const auto& levels = TextResource::Member(table, "Levels");
    for (auto& [number, values] : levels.items()) {
        int level = -1;
        std::from_chars(number.data(), number.data() + number.size(), level);
        for (auto& [name, value] : values.items()) reader.GetValue(level, name);
        reader.GetValue(level, "no such value");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Folder folder;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    fuzzsupport::ScratchDir::Write(folder.root.Path() / "localisation.json", bytes);
    fuzzsupport::ScratchDir::Write(folder.root.Path() / "levels.json", bytes);

    LocalisationManager::Forget();
    try {
        LocalisationManager::LoadTable();
        LookUpTexts();
    } catch (const wk::LoadError&) {
    }
    LocalisationManager::Forget();

    try {
        std::string text;
        nlohmann::json table;
        ReadJson::Load(text, table);
        LookUpLevelValues(table);
    } catch (const wk::LoadError&) {
    }
    return 0;
}
