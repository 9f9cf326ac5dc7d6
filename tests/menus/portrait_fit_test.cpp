// Dialogs and the comic laid out for a landscape canvas grow to the width of a portrait one and
// go back when the window turns landscape again.
#include "menus/portrait_fit.h"

#include "menus/main_scene_fixture.h"
#include "platform/ui/rect_transform.h"

namespace {

using screentest::GameRun;
using screentest::MainSceneTest;

TEST_F(MainSceneTest, BlocksLaidOutForLandscapeFillTheWidthOfAPortraitCanvas) {
    GameRun run(PrefsFile());
    run.Menus().comicsMenu->Show();
    run.Menus().settingsMenu->Show();
    wk::GameObject& comic = *run.Find("ComicsMenu/Panels");
    wk::GameObject& settings = *run.Find("SettingsMenu");
    const wk::Vec2 comicAt = comic.GetComponent<wk::RectTransform>()->anchoredPosition();
    const struct {
        int width, height;
        bool portrait;
    } screens[] = {{1280, 720, false}, {720, 1280, true}, {1600, 1200, false}, {600, 1300, true}};
    for (const auto& s : screens) {
        SCOPED_TRACE(testing::Message() << s.width << "x" << s.height);
        run.engine.screen().width = s.width;
        run.engine.screen().height = s.height;
        run.engine.Frame();
        for (wk::GameObject* block : {&comic, &settings}) {
            EXPECT_EQ(block->localScale.x > 1.2f, s.portrait) << block->name;
            EXPECT_EQ(block->localScale.x, block->localScale.y);
        }
        const wk::Vec2 at = comic.GetComponent<wk::RectTransform>()->anchoredPosition();
        EXPECT_EQ(at.x == comicAt.x && at.y == comicAt.y, !s.portrait);
    }
}

}  // namespace
