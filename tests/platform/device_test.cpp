/*
 * Checks what the device layer tells a game about the screen, quitting and the system language.
 * Screen values come from several sources in turn: an override first, then a size that was set or
 * noted, then SDL when video is up, then the fallback. Language is worked out from locale tags,
 * either directly or through environment variables handed in by a lookup function. Most tests make
 * their own Device, so their settings do not leak into one another, but SDL's video state is
 * shared by the process.
 */
#include "platform/device/device.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/log.h"

namespace {

using wk::SystemLanguage;

TEST(Device, ScreenFallsBackWithoutVideoAndOverrideWins) {
    // The fallback only shows while SDL video is down, so the test stops here if something left it
    // running.
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    wk::Device d;
    EXPECT_EQ(d.ScreenWidth(), 1280);
    EXPECT_EQ(d.ScreenHeight(), 720);
    EXPECT_FLOAT_EQ(d.Dpi(), 96.f);

    // In order: width, height, dpi, native width, native height.
    d.SetFallback({800, 600, 160.f, 1920, 1080});
    EXPECT_EQ(d.ScreenWidth(), 800);
    EXPECT_FLOAT_EQ(d.Dpi(), 160.f);
    EXPECT_EQ(d.NativeWidth(), 1920);
    EXPECT_EQ(d.NativeHeight(), 1080);

    d.SetResolution(1024, 576, false);
    EXPECT_EQ(d.ScreenWidth(), 1024);
    d.NoteWindowSize(1000, 500);  // the window manager had its say
    EXPECT_EQ(d.ScreenWidth(), 1000);
    EXPECT_EQ(d.ScreenHeight(), 500);

    d.SetOverride(wk::ScreenMetrics{2400, 1080, 420.f, 2400, 1080});
    EXPECT_EQ(d.ScreenWidth(), 2400);
    EXPECT_FLOAT_EQ(d.Dpi(), 420.f);
    // Taking the override away brings back the 1000 noted from the window, so the override hides
    // the earlier size without replacing it.
    d.SetOverride(std::nullopt);
    EXPECT_EQ(d.ScreenWidth(), 1000);
}

TEST(Device, ScreenComesFromSdlWhenVideoIsUp) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();  // dummy driver
    SDL_DisplayMode mode;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &mode), 0);
    wk::Device d;
    // A fallback of ones cannot be mistaken for what SDL reports.
    d.SetFallback({1, 1, 1.f, 1, 1});
    EXPECT_EQ(d.ScreenWidth(), mode.w);
    EXPECT_EQ(d.ScreenHeight(), mode.h);
    EXPECT_EQ(d.NativeWidth(), mode.w);
    EXPECT_GT(d.Dpi(), 0.f);
    // Balances the init above; the fallback test needs video to be down, whatever order the tests
    // run in.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(Device, SetResolutionGoesToTheHandlerAndRefusesNonsense) {
    wk::Device d;
    std::vector<std::tuple<int, int, bool>> calls;
    d.SetResolutionHandler([&](int w, int h, bool fs) { calls.emplace_back(w, h, fs); });
    d.SetResolution(1920, 1080, true);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], std::make_tuple(1920, 1080, true));
    // The device records the new mode itself, besides passing it to the handler.
    EXPECT_TRUE(d.Fullscreen());
    EXPECT_EQ(d.ScreenWidth(), 1920);

    // Catches the log so the refusals can be counted: one entry for each of the two bad sizes.
    wk::Log::Capture capture;
    wk::Log::Quiet quiet;
    d.SetResolution(0, 1080, false);
    d.SetResolution(640, -1, false);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(capture.Lines().size(), 2u);
    // A refused call leaves size and full-screen flag as they were.
    EXPECT_EQ(d.ScreenWidth(), 1920);
    EXPECT_TRUE(d.Fullscreen());
}

TEST(Device, QuitSetsTheFlagAndCallsTheHandlerOnce) {
    wk::Device d;
    int calls = 0;
    d.SetQuitHandler([&] { ++calls; });
    EXPECT_FALSE(d.QuitRequested());
    // The second request finds the flag already set and does not reach the handler.
    d.RequestQuit();
    d.RequestQuit();
    EXPECT_TRUE(d.QuitRequested());
    EXPECT_EQ(calls, 1);
}

TEST(Device, EachThreadHasItsOwnDevice) {
    wk::Device* here = &wk::Device::ThisThread();
    wk::Device* there = nullptr;
    // Joining first makes sure the pointer has been written. It is then only compared, never
    // followed, as its thread has ended.
    std::thread([&] { there = &wk::Device::ThisThread(); }).join();
    EXPECT_NE(here, there);
    EXPECT_EQ(here, &wk::Device::ThisThread());
}

// Region, encoding and modifier do not matter, nor does letter case, and both "_" and "-" may
// follow the language. The language part must match whole: "eng" is not taken for "en". Belarusian
// tags give Russian, and the Chinese variants share one language.
TEST(DeviceLanguage, TagsMapToTheGamesLanguages) {
    const struct {
        const char* tag;
        SystemLanguage lang;
    } cases[] = {
        {"en_US.UTF-8", SystemLanguage::English},
        {"en", SystemLanguage::English},
        {"fr_CA", SystemLanguage::French},
        {"it_IT@euro", SystemLanguage::Italian},
        {"de_AT.ISO-8859-1", SystemLanguage::German},
        {"es-419", SystemLanguage::Spanish},
        {"ru_RU", SystemLanguage::Russian},
        {"be_BY", SystemLanguage::Russian},
        {"be_BY@latin", SystemLanguage::Russian},
        {"uk_UA", SystemLanguage::Ukrainian},
        {"vi_VN", SystemLanguage::Vietnamese},
        {"tr_TR", SystemLanguage::Turkish},
        {"pt_BR", SystemLanguage::Portuguese},
        {"pt_PT", SystemLanguage::Portuguese},
        {"zh_CN.UTF-8", SystemLanguage::Chinese},
        {"zh_TW", SystemLanguage::Chinese},
        {"zh-Hant-HK", SystemLanguage::Chinese},
        {"ja_JP.eucJP", SystemLanguage::Japanese},
        {"ko_KR", SystemLanguage::Korean},
        {"DE_de", SystemLanguage::German},
        {"C", SystemLanguage::Other},
        {"C.UTF-8", SystemLanguage::Other},
        {"POSIX", SystemLanguage::Other},
        {"pl_PL", SystemLanguage::Other},
        {"", SystemLanguage::Other},
        {"eng", SystemLanguage::Other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(wk::LanguageFromTag(c.tag), c.lang);
    }
    // The codes are not simply the tag's first part: Chinese carries a region, and Other has an
    // empty code.
    EXPECT_EQ(wk::LanguageCode(SystemLanguage::Chinese), "ZH_CN");
    EXPECT_EQ(wk::LanguageCode(SystemLanguage::Ukrainian), "UK");
    EXPECT_EQ(wk::LanguageCode(SystemLanguage::Korean), "KO");
    EXPECT_EQ(wk::LanguageCode(SystemLanguage::Other), "");
}

// LANGUAGE goes before LC_ALL, then LC_MESSAGES, then LANG. LANGUAGE is a list tried from left to
// right: "pl:nl:vi" skips two unsupported entries and gives Vietnamese, while "pl:nl" has none to
// offer and leaves the choice to LC_ALL.
TEST(DeviceLanguage, EnvironmentPrecedence) {
    using Env = std::map<std::string, std::string>;
    const struct {
        Env env;
        SystemLanguage lang;
    } cases[] = {
        {{}, SystemLanguage::Other},
        {{{"LANG", "ja_JP.UTF-8"}}, SystemLanguage::Japanese},
        {{{"LANG", "ja_JP"}, {"LC_MESSAGES", "ko_KR"}}, SystemLanguage::Korean},
        {{{"LANG", "ja_JP"}, {"LC_MESSAGES", "ko_KR"}, {"LC_ALL", "tr_TR"}},
         SystemLanguage::Turkish},
        {{{"LC_ALL", "tr_TR"}, {"LANGUAGE", "uk:ru"}}, SystemLanguage::Ukrainian},
        {{{"LC_ALL", "tr_TR"}, {"LANGUAGE", "pl:nl:vi"}}, SystemLanguage::Vietnamese},
        {{{"LC_ALL", "tr_TR"}, {"LANGUAGE", "pl:nl"}}, SystemLanguage::Turkish},
        {{{"LC_ALL", ""}, {"LANG", "fr_FR"}}, SystemLanguage::French},  // empty = unset
        {{{"LANG", "C.UTF-8"}}, SystemLanguage::Other},
    };
    for (const auto& c : cases) {
        // Answers as getenv does, with null for an unset name, so a row can tell unset from empty.
        // The returned text belongs to the row's map.
        const auto lookup = [&](const char* name) -> const char* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(wk::LanguageFromEnvironment(lookup), c.lang) << ::testing::PrintToString(c.env);
    }

    wk::Device d;
    d.SetLanguageOverride(SystemLanguage::Korean);
    EXPECT_EQ(d.Language(), SystemLanguage::Korean);
}

}  // namespace
