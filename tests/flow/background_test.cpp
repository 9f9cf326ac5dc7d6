// The backdrop switcher of the main scene.
#include "flow/background.h"

#include <gtest/gtest.h>

#include "flow/flow_fixture.h"

namespace flowtest {
namespace {

// Builds a scene of one object whose Background lists seven children by relative path, then reads
// back which children are active after each index passed to the static setter. Indices 0 to 6 pick
// a child, and 7, one past the end, leaves them all inactive.
TEST_F(FlowTest, TheBackdropSwitcherShowsOneBackdropAtATime) {
    json backdrops = json::array(), paths = json::array();
    for (int i = 0; i < 7; ++i) {
        backdrops.push_back({{"name", std::to_string(i)}});
        paths.push_back("./" + std::to_string(i));
    }
    engine.LoadSceneFromJson("Main",
                             {{"objects",
                               {{{"name", "Backdrops"},
                                 {"components", {{{"type", "Background"}, {"backgrounds", paths}}}},
                                 {"children", backdrops}}}}},
                             "Main.json", wk::LoadMode::Single);
    // Joins the names of the active children, so two shown at once would read "03" and fail the
    // comparison, and none reads "".
    auto shown = [&] {
        std::string on;
        for (int i = 0; i < 7; ++i)
            if (engine.Find("Backdrops/" + std::to_string(i))->activeSelf())
                on += std::to_string(i);
        return on;
    };
    EXPECT_EQ(shown(), "0");  // the main menu's, from creation
    Background::Set(6);
    EXPECT_EQ(shown(), "6");
    Background::Set(3);
    EXPECT_EQ(shown(), "3");
    Background::Set(7);  // no such backdrop: none
    EXPECT_EQ(shown(), "");
    engine.Destroy(engine.Find("Backdrops"));
    Background::Set(1);  // no switcher: nothing happens
}

}  // namespace
}  // namespace flowtest
