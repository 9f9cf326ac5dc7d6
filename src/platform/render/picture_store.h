#pragma once
// Rasterised pictures kept on disk between runs, so the first screen of the next start copies
// them in instead of rasterising them again (the main menu's sky alone is ~100 ms of work).
//
// One file a picture and size, named after the SVG text's hash and the size asked for. A file
// is taken only when its header matches the SVG it is asked for and its pixels match their
// checksum; anything else (cut short, from another version, tampered with) is ignored and
// written again. The folder is kept under a size limit by emptying it when it grows past it.
#include <cstdint>
#include <filesystem>
#include <string>

struct SDL_Surface;

namespace wk {

class PictureStore {
  public:
    static constexpr std::uintmax_t kMaxBytes = 96ull << 20;

    // $XDG_CACHE_HOME/wakeup/pictures, else ~/.cache/wakeup/pictures; empty without either.
    static std::filesystem::path DefaultFolder();
    // Where pictures are kept; empty (the default) keeps none. Thread-safe.
    static void SetFolder(const std::filesystem::path& dir);
    static std::filesystem::path Folder();

    // The picture rasterised from `svg` for a w×h request; null when none is kept or the file
    // does not hold up. Thread-safe.
    static SDL_Surface* Load(const std::string& svg, int w, int h);
    // Keeps `surface` (32 bits a pixel) for the next Load of the same request. Thread-safe;
    // a failure to write only costs the next start the rasterising.
    static void Store(const std::string& svg, int w, int h, SDL_Surface* surface);

    // The file a request is kept in (under Folder()).
    static std::filesystem::path FileOf(const std::string& svg, int w, int h);
};

}  // namespace wk
