// Achievement steps reported from play and from the win screen, inside the shipped main scene.
#include <gtest/gtest.h>

#include "level/elements.h"
#include "level/mechanisms/fan.h"
#include "localisation/localisation_manager.h"
#include "menus/award_gui.h"
#include "menus/in_level_fixture.h"
#include "services/social_manager.h"

namespace {

using inleveltest::InLevelTest;
using inleveltest::json;

// Two Ice blocks let a case tap a block that is not the first one touched. The names are what the
// tap lists look up.
json LevelWithIceAndFan() {
    return {{"objects",
             {{{"prefab", "LevelCamera"}},
              {{"prefab", "Ice"}, {"name", "Ice"}, {"position", {-3, 0}}},
              {{"prefab", "Ice"}, {"name", "Ice2"}, {"position", {-5, 0}}},
              {{"prefab", "Fan"}, {"name", "Fan"}, {"position", {3, 0}}}}}};
}

int Steps(const char* name) {
    return wk::Prefs::Default().GetInt(name);
}

// Each case enters level 2 afresh, so "first tap" starts over, while the saved steps carry on from
// case to case.
TEST_F(InLevelTest, OnlyAFirstTapOnABlockCountsTheFourBreakingSteps) {
    const char* four[] = {"Breaker1", "Breaker2", "Crusher1", "Crusher2"};
    struct Case {
        const char* what;
        std::vector<const char*> taps;
        int breaking;  // steps of each of the four afterwards
        int fans;
    } cases[] = {
        {"ice first, then more taps", {"Ice", "Fan", "Ice2"}, 1, 1},
        {"a fan first", {"Fan", "Ice", "Ice2"}, 0, 1},
    };
    // Expected values are running totals. After the first case the four stand at 1 and Fan at 1;
    // after the second the four are still 1 and Fan is 2.
    int before = 0, fansBefore = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Universe& u = Enter(2, LevelWithIceAndFan());
        u.canTap = true;
        for (const char* tap : c.taps) {
            wk::GameObject* o = engine.Find(tap);
            ASSERT_TRUE(o) << tap;
            // Only the component that the object has is tapped; the other lookup gives null.
            if (auto* ice = o->GetComponent<Ice>()) ice->OnTap();
            if (auto* fan = o->GetComponent<Fan>()) fan->OnTap();
        }
        for (const char* name : four) EXPECT_EQ(Steps(name), before + c.breaking) << name;
        EXPECT_EQ(Steps("Fan"), fansBefore + c.fans);
        before += c.breaking;
        fansBefore += c.fans;
    }
}

TEST_F(InLevelTest, TheThirtiethStarEarnsBeginnerAndItsPopUpFollowsPupils) {
    StartMain();
    // Nine levels with three stars each make 27, so the three won on level 10 bring the total to
    // exactly 30.
    for (int level = 1; level <= 9; ++level) Progress::SaveLevel(1, level, true, {1, 1, 1}, 0, 0);
    Enter(10);
    Win(true, true);  // 30 stars: Pupil (level 10 of stage 1), then Beginner
    EXPECT_EQ(Steps("Pupil"), 1);
    EXPECT_EQ(Steps("Beginner"), 1);
    EXPECT_TRUE(SocialManager::instance->getAchievementByName("Beginner")->isOpen);

    AwardGUI& popup = *MenuManager::instance->awardGUI;
    const std::string beginner = LocalisationManager::GetValue("award_Beginner_name");
    EXPECT_TRUE(popup.Showing());
    EXPECT_NE(popup.awardDescription->text, beginner);  // Pupil's is on screen first
    // Showing() alone would already be true for the first pop-up, so the wait also needs the text
    // to have changed.
    EXPECT_TRUE(
        RunUntil(6, [&] { return popup.Showing() && popup.awardDescription->text == beginner; }));
    EXPECT_EQ(popup.icon->sprite, "award_beginner");
    EXPECT_EQ(TimeScale(), 0);  // all of it on the win screen
}

}  // namespace
