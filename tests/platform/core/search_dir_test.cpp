#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/asset_folder.h"
#include "support/temp_dir.h"

namespace {

// A fixture folder stays searched while anyone still uses it, and is gone after the last user,
// so one test's fixtures cannot shadow shipped files in the tests after it.
TEST(SearchDirs, AFolderLeavesWithItsLastUser) {
    testsupport::TempDir dir;
    std::ofstream(dir.Path() / "Thing.json") << "{}";
    wk::AssetFolder folder("no-such-subfolder", ".json", wk::AssetFolder::Extras::First);
    ASSERT_TRUE(folder.PathOf("Thing").empty());

    folder.AddSearchDir(dir.Path());
    folder.AddSearchDir(dir.Path());
    EXPECT_EQ(folder.PathOf("Thing"), dir.Path() / "Thing.json");
    folder.RemoveSearchDir(dir.Path());
    EXPECT_EQ(folder.PathOf("Thing"), dir.Path() / "Thing.json");
    folder.RemoveSearchDir(dir.Path());
    EXPECT_TRUE(folder.PathOf("Thing").empty());
    folder.RemoveSearchDir(dir.Path());  // one removal too many is harmless
    EXPECT_TRUE(folder.PathOf("Thing").empty());
}

}  // namespace
