// Start-up: the resolution cap, the footer, the preloader loading the main
// scene and leaving, and its bad data.
#include <gtest/gtest.h>

#include "flow/flow_fixture.h"
#include "flow/preloader.h"
#include "flow/resolution_cap.h"

namespace flowtest {
namespace {

// Checks start-up from the pure helpers up to whole scene loads. The size and footer functions are
// called directly, while the scene tests load a Preloader, run frames on the virtual clock and
// watch the main scene arrive in the background. Bad scene names must fail the Preloader's own
// load with an exception, whereas a main scene that exists but cannot be built fails later, during
// the frames, and is read from Preloader::BootFailure.
TEST(ResolutionCap, TheLargerSideAbove1920Or1280Brings1920Or1280) {
    // The shorter side shrinks in proportion: 2400x1080 scales by 1920/2400 = 0.8 to 1920x864, and
    // 1600x720 by 1280/1600 = 0.8 to 1280x576. A larger side of exactly 1920 or 1280, or below
    // 1280, stays as it is.
    const struct {
        int w, h;
        Resolution expected;
    } cases[] = {
        {2400, 1080, {1920, 864}}, {2340, 1080, {1920, 886}},  {1600, 720, {1280, 576}},
        {1280, 720, {1280, 720}},  {1920, 1080, {1920, 1080}}, {2560, 1440, {1920, 1080}},
        {800, 480, {800, 480}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_EQ(CappedResolution(c.w, c.h, c.w, c.h), c.expected);
    }
}

TEST(Footer, SpansTheFirstYearToTheCurrentOne) {
    EXPECT_EQ(FooterText("Nolvary", 2010, 2031), "\u00A9 2010-2031 Nolvary");
}

class BootTest : public FlowTest {
  protected:
    // The handler belongs to the thread's device, not to the engine, and captures a local of the
    // test by reference, so it must not outlive the test.
    ~BootTest() override { wk::Device::ThisThread().SetResolutionHandler(nullptr); }

    // A null argument removes the key altogether, which tests a missing setting rather than a null
    // one.
    static json PreloaderWith(const json& sceneToLoad) {
        json doc = wk::ReadJsonFile(wk::paths::Assets() / "scenes" / "Preloader.json");
        json& settings = ComponentOf(doc["objects"][0], "Preloader");
        if (sceneToLoad.is_null())
            settings.erase("sceneToLoad");
        else
            settings["sceneToLoad"] = sceneToLoad;
        return doc;
    }
};

TEST_F(BootTest, ThePreloaderCapsWritesTheFooterLoadsTheMainSceneAndLeaves) {
    struct Asked {
        int w = 0, h = 0;
        bool fullscreen = false;
    } asked;
    // The screen, the handler and the wall clock are set before the load, because the capped size
    // is expected as soon as LoadScene returns.
    wk::Device::ThisThread().SetOverride(wk::ScreenMetrics{2400, 1080, 400, 2400, 1080});
    wk::Device::ThisThread().SetResolutionHandler([&](int w, int h, bool fs) {
        asked = {w, h, fs};
    });
    engine.virtualClock()->SetWallStart({2031, 3, 14, 9, 0, 0});

    engine.LoadScene("Preloader");
    EXPECT_EQ(asked.w, 1920);
    EXPECT_EQ(asked.h, 864);
    EXPECT_TRUE(asked.fullscreen);
    engine.Frame();
    EXPECT_EQ(engine.Find("Preloader/Footer")->GetComponent<wk::Text>()->text,
              "\u00A9 2010-2031 Nolvary");

    // The main scene arrives in the background while the preloader stands.
    ASSERT_TRUE(RunUntil(1, [&] {
        // Looked up again on every call, since the preloader's scene unloads itself and a kept
        // pointer would dangle.
        auto* p = engine.Find("Preloader") ? engine.Find("Preloader")->GetComponent<Preloader>()
                                           : nullptr;
        return p && p->isLoaded;
    }));
    EXPECT_EQ(ScenesNamed("Main"), 1);
    EXPECT_TRUE(GameManager::instance);
    EXPECT_TRUE(MenuManager::instance);

    Run(1);
    EXPECT_EQ(ScenesNamed("Preloader"), 0);
    EXPECT_EQ(ScenesNamed("Main"), 1);
    EXPECT_TRUE(MenuManager::instance);
}

TEST_F(BootTest, AMainSceneNameThatIsMissingOrNamesNoSceneFailsThePreloadersLoad) {
    const struct {
        json sceneToLoad;
        const char* fault;
    } cases[] = {
        {nullptr, "names no main scene (sceneToLoad)"},
        {"", "/objects/0/components/2/sceneToLoad: the scene name is empty"},
        {"NoSuchScene", "/objects/0/components/2/sceneToLoad: no scene named \"NoSuchScene\""},
        {"../scenes/Main", "/objects/0/components/2/sceneToLoad: \"../scenes/Main\" is not a"},
        {7, "/objects/0/components/2/sceneToLoad: expected a scene name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sceneToLoad.dump());
        // Each case gets its own engine, so nothing left by one failed load can affect the next.
        wk::Engine fresh;
        try {
            fresh.LoadSceneFromJson("Preloader", PreloaderWith(c.sceneToLoad), "Preloader.json",
                                    wk::LoadMode::Single);
            ADD_FAILURE() << "loaded";
        } catch (const wk::LoadError& e) {
            EXPECT_EQ(e.file(), "Preloader.json");
            EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
        }
        EXPECT_FALSE(GameManager::instance);
    }
}

TEST_F(BootTest, AMainSceneThatFailsToBuildEndsTheRun) {
    // The scene file exists, so the name passes the check made at load; the unknown component type
    // "Nope" breaks only the later build.
    WriteScene("BrokenMain",
               {{"objects", {{{"name", "X"}, {"components", {{{"type", "Nope"}}}}}}}});
    engine.LoadSceneFromJson("Preloader", PreloaderWith("BrokenMain"), "Preloader.json",
                             wk::LoadMode::Single);
    Run(0.5);
    EXPECT_TRUE(engine.quitRequested());
    EXPECT_TRUE(log.Contains("Main scene \"BrokenMain\" did not load; quitting"));
    // Kept for the application, which ends with it even when the preloader is gone.
    EXPECT_NE(Preloader::BootFailure(engine).find("BrokenMain.json: /objects/0/components/0/type"),
              std::string::npos)
        << Preloader::BootFailure(engine);
}

TEST_F(BootTest, AMainSceneThatFailsAfterThePreloaderHasGoneIsStillAFailedBoot) {
    WriteScene("BrokenMain",
               {{"objects", {{{"name", "X"}, {"components", {{{"type", "Nope"}}}}}}}});
    engine.LoadSceneFromJson("Preloader", PreloaderWith("BrokenMain"), "Preloader.json",
                             wk::LoadMode::Single);
    engine.Frame();  // the animation begins the load
    engine.UnloadScene(*engine.FindScene("Preloader"));
    // Still empty here: the load has begun but not yet failed, so the failure found below was
    // recorded with the preloader gone.
    EXPECT_EQ(Preloader::BootFailure(engine), "");
    Run(0.5);
    EXPECT_NE(Preloader::BootFailure(engine).find("BrokenMain.json: /objects/0/components/0/type"),
              std::string::npos);
}

}  // namespace
}  // namespace flowtest
