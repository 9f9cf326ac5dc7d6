// The shipped text table: every ID in all thirteen languages, every text well-formed and drawn
// without a missing glyph by the fonts the game uses for its language, and every ID the game
// and the scenes ask for present.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "localisation/localisation_manager.h"
#include "localisation/text_resource.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/prefab.h"
#include "platform/ui/fonts.h"

namespace {

using Language = LocalisationManager::Language;
namespace fs = std::filesystem;

// Loads the shipped table through the manager once, keeps a copy in a function-local static, and
// runs three checks over it: completeness of the entries, font coverage of their characters, and
// presence of the IDs wanted elsewhere. The copy is taken before the manager's state is forgotten
// again, so the tests share the data without depending on what the manager holds. None of them
// starts an engine or loads a scene.
const nlohmann::json& Table() {
    static const nlohmann::json table = [] {
        LocalisationManager::Forget();
        // A folder added with AddSearchDir is searched before the assets, so a table left there by
        // another test would be checked in place of the shipped one; this comparison reveals that.
        EXPECT_EQ(TextResource::PathOf("localisation"),
                  wk::paths::Assets() / "text" / "localisation.json");
        LocalisationManager::LoadTable();
        nlohmann::json t = LocalisationManager::itemData["Localisation"];
        LocalisationManager::Forget();
        return t;
    }();
    return table;
}

// Pads to at least four hex digits for failure messages: a newline gives U+000A, while 0x1F600
// keeps its five digits as U+1F600.
std::string Hex(char32_t c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
    return buf;
}

TEST(TextTableData, EveryIdHasEveryLanguageAsWellFormedText) {
    // Without a minimum size, an empty table would pass, since the loops below would have nothing
    // to check.
    ASSERT_GT(Table().size(), 100u);
    for (const auto& [id, texts] : Table().items()) {
        for (int i = 0; i < LocalisationManager::kLanguageCount; ++i) {
            std::string code(LocalisationManager::Code(static_cast<Language>(i)));
            auto it = texts.find(code);
            if (it == texts.end() || !it->is_string()) {
                ADD_FAILURE() << id << " has no " << code << " text";
                continue;
            }
            const std::string& text = it->get_ref<const std::string&>();
            // This check is fatal because front() and back() on the next line are undefined for an
            // empty string. A missing text is only recorded above, so one run can list several
            // gaps.
            ASSERT_FALSE(text.empty()) << id << " " << code;
            EXPECT_TRUE(text.front() != ' ' && text.back() != ' ') << id << " " << code;
            // The parser refused ill-formed UTF-8 already; this says so where it matters.
            for (char32_t c : wk::fonts::DecodeUtf8(text)) {
                EXPECT_NE(c, 0xFFFDu) << id << " " << code << ": not UTF-8";
                // A line break is the one control character below U+0020 that passes; tabs and
                // carriage returns fail.
                EXPECT_TRUE(c >= 0x20 || c == '\n') << id << " " << code << ": " << Hex(c);
            }
        }
    }
}

TEST(TextTableData, EveryGlyphIsCoveredByTheFontsOfItsLanguage) {
    wk::Log::Quiet quiet;
    // A temporary manager supplies the built-in value of defaultFont, which a scene's settings can
    // override.
    const std::string defaultFont = LocalisationManager().defaultFont;
    for (bool bold : {false, true}) {
        // The first face of the chain is the one Vietnamese must be drawn with. Regular and bold
        // are resolved separately, and at(0) throws if no face is found.
        const fs::path vietnameseFace = wk::fonts::FaceChain("Arial.ttf", bold).at(0);
        for (const auto& [id, texts] : Table().items())
            for (int i = 0; i < LocalisationManager::kLanguageCount; ++i) {
                auto lang = static_cast<Language>(i);
                std::string code(LocalisationManager::Code(lang));
                // The table is const here, and operator[] on a const JSON object requires the key
                // to exist. The gap itself is reported by the completeness test.
                if (!texts.contains(code)) continue;
                wk::fonts::TextStyle style;
                style.font = lang == Language::VI ? "Arial.ttf" : defaultFont;
                style.bold = bold;
                style.pixelSize = 24;
                auto choices = wk::fonts::ChooseFaces(texts[code].get<std::string>(), style);
                ASSERT_FALSE(choices.empty()) << "no font opens for " << code;
                for (const auto& g : choices) {
                    EXPECT_TRUE(g.provided) << id << " " << code << (bold ? " bold" : "") << ": "
                                            << Hex(g.codepoint) << " is in no font";
                    // Vietnamese is drawn in one face, not a patchwork with the fallback.
                    if (lang == Language::VI) {
                        EXPECT_EQ(g.file, vietnameseFace)
                            << id << ": " << Hex(g.codepoint) << " not in " << vietnameseFace;
                    }
                }
            }
    }
}

// Every text ID named anywhere in a scene or prefab by a LocalisedText.
void CollectIds(const nlohmann::json& v, const std::string& where,
                std::vector<std::pair<std::string, std::string>>& out) {
    // Plain values match neither branch and end the recursion. An object that matches is still
    // searched, so components nested inside it are found as well.
    if (v.is_object()) {
        auto type = v.find("type");
        if (type != v.end() && *type == "LocalisedText")
            out.emplace_back(v.value("ID", std::string()), where);
        for (const auto& [k, child] : v.items()) CollectIds(child, where, out);
    } else if (v.is_array()) {
        for (const auto& child : v) CollectIds(child, where, out);
    }
}

TEST(TextTableData, EveryIdTheGameAndItsScenesAskForIsThere) {
    std::vector<std::pair<std::string, std::string>> wanted;  // ID, who asks
    for (const char* id : {"win_0", "win_1", "win_2", "win_3", "got_award"})
        wanted.emplace_back(id, "the win screen and the award pop-up");
    // Every achievement name the game reports, by the IDs of the achievement table.
    for (const char* name :
         {"Pusher",     "Fan",        "Elevator",   "Button",     "Teleport",      "Dogged",
          "Breaker1",   "Breaker2",   "Crusher1",   "Crusher2",   "Sand",          "Follower",
          "Pupil",      "Beginner",   "Mashroom",   "Miner",      "CaravanDriver", "Fisherman",
          "Collector1", "Collector2", "Collector3", "Collector4", "Champion"}) {
        // Each name asks for two IDs: "Fan" needs award_Fan_name and award_Fan_desc.
        wanted.emplace_back(std::string("award_") + name + "_name", "the achievement table");
        wanted.emplace_back(std::string("award_") + name + "_desc", "the achievement table");
    }
    // Kept in a named variable because items() only refers to the JSON it walks, which therefore
    // has to outlive the loop.
    TextResource levels = TextResource::Load("levels");
    for (const auto& [level, values] : levels.data["Levels"].items())
        if (values.contains("title"))
            wanted.emplace_back(values["title"].get<std::string>(), "levels.json/" + level);
    // The iterator does not descend into subfolders, and it throws if one of the three folders
    // does not exist.
    for (const char* folder : {"scenes", "prefabs", "levels"})
        for (const auto& e : fs::directory_iterator(wk::paths::Assets() / folder))
            if (e.path().extension() == ".json")
                CollectIds(wk::ReadJsonFile(e.path()), e.path().filename().string(), wanted);
    for (const auto& [id, who] : wanted)
        EXPECT_TRUE(Table().contains(id)) << id << " (" << who << ")";
}

}  // namespace
