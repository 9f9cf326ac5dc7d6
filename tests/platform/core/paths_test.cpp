// Finding the data from the executable: a build tree's marker, an installed tree, or neither.
#include "platform/core/paths.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using wk::paths::FindAssetDirs;

// The stream is a temporary that closes at the end of the statement, so the text is on disk before
// the caller reads it. An existing file is replaced.
void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

TEST(AssetDirs, TheBuildTreeMarkerIsFoundBesideTheExecutableOrUpToTwoFoldersAbove) {
    testsupport::TempDir dir;
    Write(dir / "build" / wk::paths::kBuildTreeMarker, "assets=/src/data\ngenerated=/b/assets\n");
    // The marker lies in build, so these sit zero, one and two folders below it. The executables
    // are never created: the search works from the path alone.
    for (const char* exe : {"build/wakeup", "build/tests/game_tests", "build/tests/fuzz/fuzz_x"}) {
        SCOPED_TRACE(exe);
        auto found = FindAssetDirs(dir / exe);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->assets, "/src/data");
        EXPECT_EQ(found->generated, "/b/assets");
    }
    // Three folders below the marker is one too many.
    EXPECT_FALSE(FindAssetDirs(dir / "build/a/b/c/too_deep"));
}

// From usr/bin/wakeup the search goes to usr/share/wakeup, and the one folder serves as both
// assets and generated data.
TEST(AssetDirs, AnInstalledExecutableReadsShareWakeupBesideItsBinFolder) {
    testsupport::TempDir dir;
    fs::create_directories(dir / "usr/share/wakeup/scenes");
    auto found = FindAssetDirs(dir / "usr/bin/wakeup");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->assets, dir / "usr/share/wakeup");
    EXPECT_EQ(found->generated, dir / "usr/share/wakeup");
    // An empty share/wakeup is no data; an executable elsewhere finds nothing.
    fs::create_directories(dir / "opt/share/wakeup");
    EXPECT_FALSE(FindAssetDirs(dir / "opt/bin/wakeup"));
    EXPECT_FALSE(FindAssetDirs(""));
}

TEST(AssetDirs, AMarkerWithoutBothFoldersIsNotABuildTree) {
    testsupport::TempDir dir;
    // Installed data is put in place first, so that a refused marker has something to fall back
    // to.
    fs::create_directories(dir / "share/wakeup/scenes");
    // Missing keys, one key of two, keys with empty values and plain noise are refused alike.
    for (const char* text :
         {"", "assets=/src/data\n", "generated=/b\n", "assets=\ngenerated=\n", "\x01\x02garbage"}) {
        SCOPED_TRACE(text);
        Write(dir / "bin" / wk::paths::kBuildTreeMarker, text);
        EXPECT_FALSE(wk::paths::ReadBuildTreeMarker(dir / "bin" / wk::paths::kBuildTreeMarker));
        // ...so the installed data beside it is used.
        auto found = FindAssetDirs(dir / "bin/wakeup");
        ASSERT_TRUE(found);
        EXPECT_EQ(found->assets, dir / "share/wakeup");
    }
}

}  // namespace
