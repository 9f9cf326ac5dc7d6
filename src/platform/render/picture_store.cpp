#include "platform/render/picture_store.h"

#include <SDL.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace wk {
namespace {

std::mutex g_mutex;
std::filesystem::path g_folder;

constexpr std::array<char, 8> kMagic{'W', 'K', 'P', 'I', 'C', '0', '1', '\n'};
constexpr int kMaxSide = 4096;

// Fixed-width fields, written as they lie in memory: the file is only ever read back on the
// machine that wrote it, and one from elsewhere fails the checks.
struct Header {
    std::array<char, 8> magic;
    std::uint64_t svgHash;
    std::uint64_t svgLength;
    std::int32_t askW, askH;
    std::int32_t w, h;
    std::uint32_t format;
    std::uint32_t reserved;
    std::uint64_t pixelHash;
};
static_assert(sizeof(Header) == 56);

std::uint64_t HashBytes(const void* data, std::size_t n, std::uint64_t h = 0xcbf29ce484222325ull) {
    // Eight bytes a step: the checksum of a full-screen picture costs well under a millisecond.
    const auto* p = static_cast<const unsigned char*>(data);
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        h = (h ^ word) * 0x100000001b3ull;
        h ^= h >> 29;
    }
    for (; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    return h;
}

bool FourBytesAPixel(std::uint32_t format) {
    switch (format) {
        case SDL_PIXELFORMAT_ABGR8888:
        case SDL_PIXELFORMAT_ARGB8888:
        case SDL_PIXELFORMAT_RGBA8888:
        case SDL_PIXELFORMAT_BGRA8888:
            return true;
        default:
            return false;
    }
}

std::uint64_t PixelHash(const SDL_Surface* s) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    const auto* row = static_cast<const unsigned char*>(s->pixels);
    for (int y = 0; y < s->h; ++y, row += s->pitch) h = HashBytes(row, std::size_t(s->w) * 4, h);
    return h;
}

// Empties the folder when it has grown past its limit: simpler than ageing files one by one,
// and the pictures of the next start are written again at once.
void KeepWithinLimit(const std::filesystem::path& dir) {
    std::error_code ec;
    std::uintmax_t total = 0;
    std::vector<std::filesystem::path> files;
    for (auto it = std::filesystem::directory_iterator(dir, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        total += it->file_size(ec);
        files.push_back(it->path());
    }
    if (total <= PictureStore::kMaxBytes) return;
    for (auto& f : files) std::filesystem::remove(f, ec);
}

}  // namespace

std::filesystem::path PictureStore::DefaultFolder() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && *xdg) return std::filesystem::path(xdg) / "wakeup" / "pictures";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::filesystem::path(home) / ".cache" / "wakeup" / "pictures";
    return {};
}

void PictureStore::SetFolder(const std::filesystem::path& dir) {
    std::lock_guard lock(g_mutex);
    g_folder = dir;
}

std::filesystem::path PictureStore::Folder() {
    std::lock_guard lock(g_mutex);
    return g_folder;
}

std::filesystem::path PictureStore::FileOf(const std::string& svg, int w, int h) {
    char name[64];
    std::snprintf(name, sizeof name, "%016llx-%zu-%dx%d.pic",
                  static_cast<unsigned long long>(HashBytes(svg.data(), svg.size())), svg.size(), w,
                  h);
    return Folder() / name;
}

SDL_Surface* PictureStore::Load(const std::string& svg, int w, int h) {
    if (Folder().empty()) return nullptr;
    const auto file = FileOf(svg, w, h);
    std::ifstream in(file, std::ios::binary);
    if (!in) return nullptr;
    Header head{};
    if (!in.read(reinterpret_cast<char*>(&head), sizeof head)) return nullptr;
    if (head.magic != kMagic || head.svgHash != HashBytes(svg.data(), svg.size()) ||
        head.svgLength != svg.size() || head.askW != w || head.askH != h || head.w < 1 ||
        head.h < 1 || head.w > kMaxSide || head.h > kMaxSide || !FourBytesAPixel(head.format))
        return nullptr;
    // The size is checked before a byte of pixels is read: a file cut short or padded out is
    // not this picture.
    std::error_code ec;
    const std::uintmax_t pixels = std::uintmax_t(head.w) * std::uintmax_t(head.h) * 4;
    if (std::filesystem::file_size(file, ec) != sizeof head + pixels || ec) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, head.w, head.h, 32, head.format);
    if (!s) return nullptr;
    auto* row = static_cast<char*>(s->pixels);
    const std::streamsize rowBytes = std::streamsize(head.w) * 4;
    bool ok = true;
    if (s->pitch == rowBytes) {
        ok = bool(in.read(row, rowBytes * head.h));
    } else {
        for (int y = 0; ok && y < head.h; ++y, row += s->pitch) ok = bool(in.read(row, rowBytes));
    }
    if (!ok || PixelHash(s) != head.pixelHash) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}

void PictureStore::Store(const std::string& svg, int w, int h, SDL_Surface* surface) {
    const auto dir = Folder();
    if (dir.empty() || !surface || !FourBytesAPixel(surface->format->format) || surface->w < 1 ||
        surface->h < 1 || surface->w > kMaxSide || surface->h > kMaxSide)
        return;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return;
    KeepWithinLimit(dir);
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    Header head{kMagic,     HashBytes(svg.data(), svg.size()),
                svg.size(), w,
                h,          surface->w,
                surface->h, surface->format->format,
                0,          PixelHash(surface)};
    // Written beside and renamed into place, so a reader never sees half a file, and two
    // writers (two workers, two games) never write into one.
    const auto file = FileOf(svg, w, h);
    auto temp = file;
    temp += ".tmp" + std::to_string(::getpid()) + "-" +
            std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()));
    bool ok = false;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (out) {
            out.write(reinterpret_cast<const char*>(&head), sizeof head);
            const auto* row = static_cast<const char*>(surface->pixels);
            for (int y = 0; out && y < surface->h; ++y, row += surface->pitch)
                out.write(row, std::streamsize(surface->w) * 4);
            out.close();
            ok = bool(out);
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (ok) std::filesystem::rename(temp, file, ec);
    if (!ok || ec) std::filesystem::remove(temp, ec);
}

}  // namespace wk
