#include "platform/core/layers.h"

#include <gtest/gtest.h>

namespace wk {
namespace {

TEST(Layers, AGameNamesItsOwnLayersBesideTheEngines) {
    ASSERT_EQ(LayerName(12), "") << "the test needs a free layer";
    struct Case {
        int layer;
        const char* name;
        bool taken;
    };
    const Case cases[] = {
        {12, "Props", true},
        {12, "Scenery", true},          // renaming: the old name is free again
        {13, "Ignore Raycast", false},  // a name belongs to one layer
        {32, "Beyond", false},
        {-1, "Below", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SetLayerName(c.layer, c.name), c.taken);
        if (c.taken) {
            EXPECT_EQ(LayerFromName(c.name), c.layer);
        }
    }
    EXPECT_EQ(LayerFromName("Props"), -1);
    EXPECT_EQ(LayerFromName("Ignore Raycast"), kIgnoreRaycastLayer);
    EXPECT_EQ(LayerFromName(""), -1) << "unnamed layers are not found by an empty name";
    // Layers are process-wide: leave it as it was for the other tests.
    EXPECT_TRUE(SetLayerName(12, ""));
    EXPECT_EQ(LayerFromName("Scenery"), -1);
}

}  // namespace
}  // namespace wk
