#include "platform/render/picture_store.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/render/sprite_cache.h"
#include "support/search_dir.h"
#include "support/temp_dir.h"

namespace {

// The fixture pictures, kept in a scratch folder for the test.
struct Store {
    testsupport::ScopedSearchDir<wk::ArtLibrary> artDir{WAKEUP_TEST_DIR "/fixtures/art"};
    testsupport::TempDir dir;
    Store() { wk::PictureStore::SetFolder(dir.Path()); }
    ~Store() { wk::PictureStore::SetFolder({}); }
    static std::string Svg(const std::string& name) {
        std::ifstream in(wk::ArtLibrary::PathOf(name), std::ios::binary);
        std::stringstream buf;
        buf << in.rdbuf();
        return buf.str();
    }
};

struct Freed {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, Freed>;

bool SamePixels(SDL_Surface* a, SDL_Surface* b) {
    if (!a || !b || a->w != b->w || a->h != b->h || a->format->format != b->format->format)
        return false;
    for (int y = 0; y < a->h; ++y)
        if (std::memcmp(static_cast<char*>(a->pixels) + y * a->pitch,
                        static_cast<char*>(b->pixels) + y * b->pitch, std::size_t(a->w) * 4))
            return false;
    return true;
}

std::string ReadAll(const std::filesystem::path& f) {
    std::ifstream in(f, std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    return buf.str();
}
std::string Flipped(std::string bytes, std::size_t at) {
    bytes.replace(at, 1, 1, static_cast<char>(bytes.at(at) ^ 0x11));
    return bytes;
}
void WriteAll(const std::filesystem::path& f, const std::string& bytes) {
    std::ofstream(f, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

// A kept picture is the rasteriser's own output, pixel for pixel, and the next ask for it is
// served from the file rather than rasterised again.
TEST(PictureStore, KeptPictureIsServedFromItsFile) {
    Store s;
    Surface made(wk::ArtLibrary::Rasterise("test_halves", 48, 40));
    ASSERT_TRUE(made);
    Surface first(wk::ArtLibrary::Rasterise("test_halves", 48, 40, true));
    EXPECT_TRUE(SamePixels(made.get(), first.get()));
    const auto file = wk::PictureStore::FileOf(Store::Svg("test_halves"), 48, 40);
    ASSERT_TRUE(std::filesystem::exists(file));
    Surface loaded(wk::PictureStore::Load(Store::Svg("test_halves"), 48, 40));
    EXPECT_TRUE(SamePixels(made.get(), loaded.get()));

    // Another picture kept under this one's request shows it is the file that answers.
    Surface green(wk::ArtLibrary::Rasterise("test_green", 48, 40));
    ASSERT_TRUE(green);
    wk::PictureStore::Store(Store::Svg("test_halves"), 48, 40, green.get());
    Surface again(wk::ArtLibrary::Rasterise("test_halves", 48, 40, true));
    EXPECT_TRUE(SamePixels(green.get(), again.get()));

    // Pictures not asked to be kept neither read nor write the store.
    Surface plain(wk::ArtLibrary::Rasterise("test_halves", 48, 40));
    EXPECT_TRUE(SamePixels(made.get(), plain.get()));
    Surface red(wk::ArtLibrary::Rasterise("test_red", 30, 30));
    EXPECT_FALSE(std::filesystem::exists(wk::PictureStore::FileOf(Store::Svg("test_red"), 30, 30)));
}

// A file that does not hold up is never shown: the picture is rasterised again and the file
// written anew.
TEST(PictureStore, DamagedFilesAreIgnoredAndRewritten) {
    Store s;
    const std::string svg = Store::Svg("test_halves");
    Surface made(wk::ArtLibrary::Rasterise("test_halves", 48, 40));
    ASSERT_TRUE(made);
    Surface kept(wk::ArtLibrary::Rasterise("test_halves", 48, 40, true));
    const auto file = wk::PictureStore::FileOf(svg, 48, 40);
    const std::string good = ReadAll(file);
    ASSERT_EQ(good.size(), 56u + std::size_t(made->w) * made->h * 4);
    wk::PictureStore::Store(svg, 40, 40, made.get());
    const std::string otherSize = ReadAll(wk::PictureStore::FileOf(svg, 40, 40));

    // Header fields by offset: magic 0, the SVG's hash 8, a side 32; the last bytes are pixels.
    const struct {
        const char* what;
        std::function<std::string(const std::string&)> damage;
    } cases[] = {
        {"empty", [](const std::string&) { return std::string(); }},
        {"cut short", [](const std::string& b) { return b.substr(0, b.size() - 1); }},
        {"cut in its header", [](const std::string& b) { return b.substr(0, 20); }},
        {"padded", [](const std::string& b) { return b + "x"; }},
        {"a pixel changed", [](const std::string& b) { return Flipped(b, b.size() - 7); }},
        {"another magic", [](const std::string& b) { return Flipped(b, 0); }},
        {"a side grown", [](const std::string& b) { return Flipped(b, 32); }},
        {"made from another picture", [](const std::string& b) { return Flipped(b, 8); }},
        {"another size's file", [&](const std::string&) { return otherSize; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(file, c.damage(good));
        EXPECT_EQ(wk::PictureStore::Load(svg, 48, 40), nullptr);
        Surface back(wk::ArtLibrary::Rasterise("test_halves", 48, 40, true));
        EXPECT_TRUE(SamePixels(made.get(), back.get()));
        EXPECT_EQ(ReadAll(file), good);
    }
}

// The folder stays within its limit: past it, it is emptied before the next picture goes in.
TEST(PictureStore, FolderPastItsLimitIsEmptied) {
    Store s;
    const auto big = s.dir / "old.pic";
    WriteAll(big, "x");
    std::filesystem::resize_file(big, wk::PictureStore::kMaxBytes + 1);  // sparse: no real disk
    Surface kept(wk::ArtLibrary::Rasterise("test_halves", 48, 40, true));
    EXPECT_FALSE(std::filesystem::exists(big));
    EXPECT_TRUE(
        std::filesystem::exists(wk::PictureStore::FileOf(Store::Svg("test_halves"), 48, 40)));
    // Under the limit nothing goes.
    WriteAll(big, "x");
    Surface red(wk::ArtLibrary::Rasterise("test_red", 30, 30, true));
    EXPECT_TRUE(std::filesystem::exists(big));
}

// In a window the pictures a frame waits for are the ones kept; the sizes made while they are
// on screen (a zoom) are not.
TEST(PictureStore, WindowKeepsTheFirstSightsOnly) {
    Store s;
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    {
        wk::SpriteCache cache(renderer, true);
        EXPECT_EQ(cache.Get("test_halves", 48, 40), nullptr);
        cache.Finish();
        ASSERT_NE(cache.Get("test_halves", 48, 40), nullptr);
        cache.Get("test_halves", 300, 300);
        cache.Finish();
        EXPECT_EQ(cache.rasterisations(), 2);
    }
    const std::string svg = Store::Svg("test_halves");
    EXPECT_TRUE(std::filesystem::exists(wk::PictureStore::FileOf(svg, 48, 40)));
    EXPECT_FALSE(std::filesystem::exists(
        wk::PictureStore::FileOf(svg, wk::SpriteCache::Bucket(300), wk::SpriteCache::Bucket(300))));
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
}
