// Effect copies that remove themselves at the end of their clip.
#include "level/remove_self.h"

#include "level_fixture.h"

using namespace leveltest;

TEST_F(LevelTest, AnEffectRemovesItselfWhenItsClipCallsRemove) {
    Load({Camera(),
          {{"name", "Puff"},
           {"components",
            {{{"type", "Animator"}, {"controller", "TestRemove"}}, {{"type", "RemoveSelf"}}}},
           {"children", {{{"name", "Cloud"}}}}}});
    // Handles turn false once their object is destroyed, so they can still be asked after the
    // removal. The second handle shows that the child goes together with its parent.
    wk::Handle<wk::GameObject> puff(&Obj("Puff"));
    wk::Handle<wk::GameObject> cloud(&Obj("Puff/Cloud"));
    Run(0.1);
    EXPECT_TRUE(puff);
    Run(0.2);
    EXPECT_FALSE(puff);
    EXPECT_FALSE(cloud);
}
