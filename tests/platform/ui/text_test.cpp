/*
 * Checks font fallback, line wrapping and the reuse of rendered labels, using real font files and
 * real pixels. The first three tests call the font functions directly: faces are chosen per
 * character, the text is laid out, and the layout is rendered to a surface whose pixels are
 * counted. The last test draws a label component through a software renderer and watches how many
 * renderings the interface keeps. The expected file names tie these tests to the bundled fonts.
 */
#include "platform/ui/text.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/fonts.h"
#include "platform/ui/ui_system.h"
#include "software_target.h"

namespace wk {
namespace {

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// Expects 32-bit pixels with alpha in the top byte. Rows are stepped by pitch, not width, because
// a surface may pad its rows.
int OpaquePixels(SDL_Surface* s) {
    int n = 0;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            if ((static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x] >> 24) > 128) ++n;
    return n;
}

// Asks the font file itself, apart from the toolkit's own choice.
bool FileHasGlyph(const std::filesystem::path& file, char32_t c) {
    // This may run before anything else has started SDL_ttf, and a font cannot be opened until it
    // is initialised. A file that fails to open counts as having no glyph.
    if (!TTF_WasInit()) TTF_Init();
    TTF_Font* f = TTF_OpenFontIndex(file.c_str(), 16, 0);
    bool has = f && TTF_GlyphIsProvided32(f, c);
    if (f) TTF_CloseFont(f);
    return has;
}

TEST(Text, EveryLanguageRendersRealGlyphsThroughTheFallback) {
    struct Case {
        const char* language;
        const char* text;
        const char* font;
        const char* faceOfFirstLetter;
    };
    const Case cases[] = {
        {"Chinese", "开始游戏，选择关卡", "", "wqy-microhei.ttc"},
        {"Japanese", "ステージを選んでください", "", "wqy-microhei.ttc"},
        {"Korean", "게임 시작 레벨 선택", "", "wqy-microhei.ttc"},
        {"Russian", "Начать игру, выбрать уровень", "", "DejaVuSans.ttf"},
        {"Vietnamese", "Bắt đầu trò chơi, chọn màn", "", "DejaVuSans.ttf"},
        {"Turkish", "Oyunu başlat, bölüm seçİığş", "", "DejaVuSans.ttf"},
        {"Chinese under Arial", "开始 Play", "Arial.ttf", "wqy-microhei.ttc"},
        {"Vietnamese under Arial", "Tiếng Việt", "Arial.ttf", "LiberationSans-Regular.ttf"},
    };
    for (const Case& c : cases) {
        fonts::TextStyle style;
        style.font = c.font;
        style.pixelSize = 28;
        auto choices = fonts::ChooseFaces(c.text, style);
        // Stops the test here, because the next line reads choices[0].
        ASSERT_FALSE(choices.empty()) << c.language << ": no font could be opened";
        EXPECT_EQ(choices[0].file.filename(), c.faceOfFirstLetter) << c.language;
        for (auto& ch : choices) {
            // Spaces are left out because they have no strokes to look for.
            if (ch.codepoint == ' ') continue;
            EXPECT_TRUE(FileHasGlyph(ch.file, ch.codepoint))
                << c.language << ": U+" << std::hex << static_cast<unsigned>(ch.codepoint)
                << " drawn with " << ch.file.filename() << ", which has no such glyph";
        }

        fonts::Layout layout = fonts::LayoutText(c.text, style, 0);
        EXPECT_EQ(layout.missingGlyphs, 0) << c.language;
        // The caller owns the rendered surface, so it goes into a pointer that frees it at the end
        // of each case.
        SurfacePtr s(fonts::RenderLayout(layout, style, 255, 255, 255), SDL_FreeSurface);
        ASSERT_TRUE(s) << c.language;
        // Well over a box outline per letter: real strokes.
        int letters = static_cast<int>(fonts::DecodeUtf8(c.text).size());
        EXPECT_GT(OpaquePixels(s.get()), letters * 20) << c.language;
        EXPECT_GE(s->h, 28) << c.language;
    }
}

TEST(Text, FontNamesResolveToTheBundledFiles) {
    EXPECT_EQ(fonts::FaceChain("Arial.ttf", false).at(0).filename(), "LiberationSans-Regular.ttf");
    EXPECT_EQ(fonts::FaceChain("Arial.ttf", true).at(0).filename(), "LiberationSans-Bold.ttf");
    auto chain = fonts::FaceChain("", false);
    // The order matters: the first face that has a glyph wins, so Cyrillic comes from DejaVuSans
    // and only what it lacks goes on to the second file.
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(chain[0].filename(), "DejaVuSans.ttf");
    EXPECT_EQ(chain[1].filename(), "wqy-microhei.ttc");

    // The capture has to exist before the lookups, or their messages would be missed.
    Log::Capture cap;
    Log::Quiet quiet;
    auto unknown = fonts::FaceChain("Comic Papyrus.ttf", false);
    fonts::FaceChain("Comic Papyrus.ttf", true);
    EXPECT_EQ(unknown.at(0).filename(), "DejaVuSans.ttf");
    // Two lookups, regular and bold, give one message: the warning comes once per font name and
    // not once per call.
    EXPECT_EQ(cap.Count("Text: font \"Comic Papyrus.ttf\" not found; using the default font"), 1u);
}

TEST(Text, WrappingKeepsLinesInsideTheWidth) {
    struct Case {
        const char* what;
        const char* text;
        int minLines;
    };
    const Case cases[] = {
        {"spaces", "Collect every star to open the next stage of the factory", 3},
        {"Chinese without spaces", "收集所有的星星来打开工厂的下一个阶段吧", 3},
        {"one long word", "Supercalifragilisticexpialidociousness", 2},
        {"hard breaks", "one\ntwo\nthree", 3},
    };
    fonts::TextStyle style;
    style.pixelSize = 24;
    style.align = fonts::HAlign::Center;
    for (const Case& c : cases) {
        fonts::Layout l = fonts::LayoutText(c.text, style, 200);
        // The three kinds of break need different rules: at spaces, between Chinese characters
        // that have none, and inside a word that is wider than the line by itself.
        EXPECT_GE(static_cast<int>(l.lineWidths.size()), c.minLines) << c.what;
        for (int w : l.lineWidths) EXPECT_LE(w, 200) << c.what;
        // Centred lines sit in the middle of the widest one.
        for (const auto& p : l.pieces) {
            EXPECT_GE(p.x, 0) << c.what;
            // One pixel of slack allows for rounding when a line is centred.
            EXPECT_LE(p.x + p.w, l.width + 1) << c.what;
        }
        // Lines must stack downwards: three lines of 24 pixels have to exceed 48, which lines
        // drawn over each other would not.
        EXPECT_GT(l.height, 24 * (c.minLines - 1)) << c.what;
    }
    // Without a width nothing wraps but the hard breaks.
    EXPECT_EQ(fonts::LayoutText(cases[0].text, style, 0).lineWidths.size(), 1u);
}

TEST(Text, LabelsReuseTheirTexturesAndFitTheirRect) {
    Engine engine;
    // Declared after the engine so that it is destroyed first; its destructor still uses the
    // engine to detach itself and to make the interface forget its renderer.
    testing::SoftwareTarget target(engine, 1000, 600);
    GameObject& ui = engine.CreateObject("UI");
    ui.AddComponent<Canvas>();
    GameObject& labelObj = engine.CreateObject("Label", &ui);
    auto* rt = labelObj.AddComponent<RectTransform>();
    rt->SetSizeDelta({300, 60});
    auto* label = labelObj.AddComponent<Text>();
    label->text = "Уровень 1";
    label->fontSize = 40;
    engine.Frame();
    auto& cache = engine.Service<UiSystem>();

    target.DrawFrame({0, 0, 0, 255});
    target.DrawFrame({0, 0, 0, 255});
    EXPECT_EQ(cache.cachedTextCount(), 1u) << "the same label drawn twice renders once";
    label->color.a = 0.5f;  // a fade goes through the texture's alpha, not a new rendering
    target.DrawFrame({0, 0, 0, 255});
    EXPECT_EQ(cache.cachedTextCount(), 1u);
    label->text = "Уровень 2";
    target.DrawFrame({0, 0, 0, 255});
    // The rendering of the old text is still kept next to the new one, so the count grows and is
    // not replaced.
    EXPECT_EQ(cache.cachedTextCount(), 2u);

    // Best fit shrinks a label that would overflow, and leaves one that fits alone.
    label->text = "Ein ziemlich langer Knopftext";
    label->wrap = false;
    label->bestFit = true;
    label->minSize = 10;
    // With wrapping off the text must fit 300 units on one line. The result lies between minSize
    // and the label's own fontSize of 40.
    int fitted = label->PixelSize(1, {300, 60});
    EXPECT_LT(fitted, 40);
    EXPECT_GE(fitted, 10);
    EXPECT_LE(fonts::LayoutText(label->text, label->Style(fitted), 0).width, 300);
    label->text = "OK";
    // Best fit does not enlarge: a short text stays at fontSize even with room to spare.
    EXPECT_EQ(label->PixelSize(1, {300, 60}), 40);
}

}  // namespace
}  // namespace wk
