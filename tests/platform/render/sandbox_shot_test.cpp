/*
 * Runs the built wakeup program as a child process, has it write a picture of the Sandbox scene,
 * and judges that picture by its colours. RunWakeup starts the program and reports its exit code;
 * the test then loads the PNG and measures how much of two bands differs from the sky. All output
 * goes to a scratch folder.
 */
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/registry.h"
#include "platform/render/render_support.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Waits for the child and returns its exit code, or -1 if it could not be started or did not exit
// normally.
int RunWakeup(std::vector<std::string> args) {
    std::string binary = WAKEUP_BINARY_DIR "/wakeup";
    args.insert(args.begin(), binary);
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    // The pointers lead into the strings of args, so args must not change from here until the
    // spawn. The list has to end in a null pointer.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, binary.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The shot command on the sandbox: sky above, ground below, bodies in between. Pixel counts,
// not a golden picture: the art and the exact fall of the bodies may change.
TEST(SandboxShot, ShowsSkyGroundAndBodies) {
    if (!wk::Registry::Instance().Find("Body"))
        GTEST_SKIP() << "the sandbox needs the physics module";
    ASSERT_TRUE(fs::exists(WAKEUP_BINARY_DIR "/wakeup")) << "build the wakeup target first";
    rt::ScratchDir scratch("sandbox_shot");
    fs::path dir = scratch.path;
    fs::path png = dir / "sandbox.png";
    const std::string art = std::string(WAKEUP_TEST_DIR) + "/fixtures/art";
    ASSERT_EQ(RunWakeup({"shot", "Sandbox", png.string(), "--seconds", "1", "--size", "640x360",
                         "--art-dir", art, "--data-dir", (dir / "data").string()}),
              0);
    SDL_Surface* s = IMG_Load(png.c_str());
    ASSERT_NE(s, nullptr) << IMG_GetError();
    ASSERT_EQ(s->w, 640);
    ASSERT_EQ(s->h, 360);
    const rt::Rgb sky{0x8F, 0xD3, 0xFF};
    for (int x : {10, 320, 630}) EXPECT_TRUE(rt::Near(rt::PixelAt(s, x, 3), sky, 2)) << x;

    // The share of pixels in rows y0 up to but not including y1 that are not sky. For rows 330 to
    // 360 that is 30 × 640 = 19200 pixels, of which more than 18240 must differ.
    auto nonSky = [&](int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < s->w; ++x) n += !rt::Near(rt::PixelAt(s, x, y), sky, 6);
        return static_cast<double>(n) / ((y1 - y0) * s->w);
    };
    EXPECT_GT(nonSky(330, 360), 0.95) << "the ground fills the bottom";
    double middle = nonSky(36, 300);
    EXPECT_GT(middle, 0.03) << "bodies, the zone and the beacon";
    EXPECT_LT(middle, 0.6);
    SDL_FreeSurface(s);
}

}  // namespace
