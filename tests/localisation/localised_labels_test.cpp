// Labels follow the current language each frame: their text, the Vietnamese font rule and the
// settings screen's code; gaps in the table show English, else the ID, and are logged once.
#include "localisation/localisation_test_support.h"
#include "platform/ui/button.h"

namespace {

// Builds small scenes from JSON, changes the language by call or by button press, and reads the
// labels' text and font back. Labels catch up during a frame, so the tests run one between a
// change and its check, except where showing a hidden label must refresh it at once. Expected
// texts come from the loaded table or from a small one written by the test.
class LocalisedLabels : public LocalisationTest {};

TEST_F(LocalisedLabels, VietnameseSwitchesEveryLabelToArialWithinAFrameAndBack) {
    SetDevice("en_US");
    const std::vector<std::string> ids = {"menu_play", "win_3", "gdpr_text"};
    // The default is deliberately not Arial.ttf, so the switch to the Vietnamese font and the way
    // back both show.
    Load({{"defaultFont", "DejaVuSans.ttf"}}, ids);
    for (const auto& id : ids) EXPECT_EQ(Label(id).font, "DejaVuSans.ttf") << id;

    LocalisationManager::SetLanguage("VI");
    engine->Frame();
    for (const auto& id : ids) {
        EXPECT_EQ(Label(id).font, "Arial.ttf") << id;
        EXPECT_EQ(Label(id).text, TableText(id, "VI")) << id;
    }
    LocalisationManager::SetLanguage("TR");
    engine->Frame();
    for (const auto& id : ids) {
        EXPECT_EQ(Label(id).font, "DejaVuSans.ttf") << id;
        EXPECT_EQ(Label(id).text, TableText(id, "TR")) << id;
    }
}

TEST_F(LocalisedLabels, TheCodeLabelShowsTheCodeNotAName) {
    SetDevice("zh_CN.UTF-8");
    Load();
    EXPECT_EQ(Label("Code").text, "ZH_CN");
    LocalisationManager::CurLang(Language::UK);  // without touching "lang"
    engine->Frame();
    EXPECT_EQ(Label("Code").text, "UK");
    // The empty result means that neither detecting zh_CN at load nor the CurLang setter wrote the
    // key.
    EXPECT_EQ(StoredLangOnDisk(), std::nullopt);
}

TEST_F(LocalisedLabels, ALabelShownLateNeverDrawsItsSceneText) {
    SetDevice("fr_FR");
    Load({}, {"menu_play"});
    wk::GameObject& obj = Label("menu_play").gameObject();
    obj.SetActive(false);
    engine->Frame();
    LocalisationManager::SetLanguage("JA");
    obj.SetActive(true);  // as a menu shown by a button, before this frame's updates
    // No frame has run since SetActive, so the new text must have been set by the activation
    // itself.
    EXPECT_EQ(Label("menu_play").text, TableText("menu_play", "JA"));
}

TEST_F(LocalisedLabels, GapsShowEnglishElseTheIdAndAreLoggedOnce) {
    // For DE, "hello" can fall back to EN while "only_fr" has neither. "odd_member" carries a
    // number and an array under names that are not languages, which must not stop the load.
    UseTable(R"({"Localisation": {
        "hello": {"EN": "Hello", "FR": "Bonjour"},
        "only_fr": {"FR": "Seulement"},
        "odd_member": {"EN": "Odd", "XX": 12, "comment": ["ignored"]}
    }})");
    SetDevice("de_DE");
    wk::Log::Capture log;
    Load({}, {"hello", "only_fr", "not_in_table", "odd_member"});
    // Half a second of frames repeats the failed lookups, so the counts of one below show that
    // repeats are not logged.
    engine->RunFor(0.5);
    EXPECT_EQ(Label("hello").text, "Hello");
    EXPECT_EQ(Label("only_fr").text, "only_fr");
    EXPECT_EQ(Label("not_in_table").text, "not_in_table");
    EXPECT_EQ(Label("odd_member").text, "Odd");
    EXPECT_EQ(log.Count("Localisation: no DE text for \"hello\"; showing English"), 1u);
    EXPECT_EQ(log.Count("Localisation: no text \"only_fr\""), 1u);
    EXPECT_EQ(log.Count("Localisation: no text \"not_in_table\""), 1u);

    LocalisationManager::SetLanguage("FR");
    engine->Frame();
    EXPECT_EQ(Label("hello").text, "Bonjour");
    EXPECT_EQ(Label("only_fr").text, "Seulement");
}

TEST_F(LocalisedLabels, NextAndPreviousBindToButtons) {
    SetDevice("en_US");
    nlohmann::json scene = Scene(Only({"EN", "FR", "DE"}), {"menu_play"});
    auto button = [](const char* name, const char* op) {
        return nlohmann::json{{"name", name},
                              {"components",
                               {{{"type", "RectTransform"}},
                                {{"type", "Image"}},
                                {{"type", "Button"},
                                 {"onClick",
                                  {{{"target", "Localisation"},
                                    {"component", "LocalisationManager"},
                                    {"op", op}}}}}}}};
    };
    // Scene puts the manager's object at index 0 and Canvas at index 1, so the buttons become
    // siblings of the labels and are found as "Canvas/Next" and "Canvas/Prev".
    scene["objects"][1]["children"].push_back(button("Next", "NextLangugage"));
    scene["objects"][1]["children"].push_back(button("Prev", "PrevLangugage"));
    engine.emplace();
    engine->LoadSceneFromJson("Main", scene, "Main.json", wk::LoadMode::Single);
    engine->Frame();
    auto press = [&](const char* name) {
        ASSERT_TRUE(
            engine->Find(std::string("Canvas/") + name)->GetComponent<wk::Button>()->Press());
        engine->Frame();
    };
    press("Next");
    EXPECT_EQ(Label("Code").text, "FR");
    EXPECT_EQ(Label("menu_play").text, TableText("menu_play", "FR"));
    // From FR, the first step back gives EN and the second reaches DE, the third of the languages
    // that are on.
    press("Prev");
    press("Prev");
    EXPECT_EQ(Label("Code").text, "DE");
}

}  // namespace
