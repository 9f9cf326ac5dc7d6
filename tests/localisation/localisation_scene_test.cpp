// The localisation test scene: its labels show the table's texts and its arrow buttons step the
// language, every label following in the same frame.
#include "localisation/localisation_test_support.h"
#include "platform/ui/button.h"

namespace {

// Loads the LocalisationTest scene on an engine whose preferences file is opened first, so the
// manager starts from the device language with nothing stored. The scene's labels are gathered
// once, then compared with the table after the button presses, each of which is followed by a
// single frame.
class LocalisationScene : public LocalisationTest {};

TEST_F(LocalisationScene, ArrowsStepTheLanguageAndEveryLabelFollows) {
    SetDevice("uk_UA.UTF-8");
    engine.emplace();
    engine->prefs().Open(prefsFile);
    engine->LoadScene("LocalisationTest");
    engine->Frame();
    ASSERT_EQ(LocalisationManager::CurLang(), Language::UK);

    std::vector<LocalisedText*> labels;
    engine->ForEachObject([&](wk::GameObject& o) {
        if (auto* l = o.GetComponent<LocalisedText>()) labels.push_back(l);
    });
    ASSERT_GE(labels.size(), 8u);
    auto code = [&] { return engine->Find("Canvas/Code")->GetComponent<wk::Text>()->text; };
    auto expectAll = [&](const std::string& lang) {
        EXPECT_EQ(code(), lang);
        for (LocalisedText* l : labels)
            EXPECT_EQ(l->label->text, TableText(l->ID, lang)) << l->ID << " in " << lang;
    };
    expectAll("UK");
    auto press = [&](const char* name) {
        ASSERT_TRUE(
            engine->Find(std::string("Canvas/") + name)->GetComponent<wk::Button>()->Press());
        engine->Frame();
    };
    // The order runs RU, UK, VI: one step on from UK gives VI, and two steps back from VI pass UK
    // and end at RU.
    press("Next");
    expectAll("VI");
    EXPECT_EQ(labels.front()->label->font, "Arial.ttf");
    press("Prev");
    press("Prev");
    expectAll("RU");
    EXPECT_EQ(StoredLangOnDisk(), "RU");
}

}  // namespace
