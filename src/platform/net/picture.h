#pragma once
// Decoding downloaded pictures. Only PNG and JPEG are accepted, and the dimensions are read from
// the header and checked before decoding, so a small file cannot ask for a huge allocation.
#include <memory>
#include <string>
#include <string_view>

struct SDL_Surface;

namespace wk {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const;
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

enum class PictureFormat { Unknown, Png, Jpeg };

struct PictureHeader {
    PictureFormat format = PictureFormat::Unknown;
    int width = 0;
    int height = 0;
};
// The format and dimensions from the first bytes; format Unknown when they are not a readable
// PNG or JPEG header.
PictureHeader ReadPictureHeader(std::string_view bytes);

struct DecodedPicture {
    SurfacePtr surface;  // null on failure
    std::string error;   // empty on success
};
// Safe on any thread: uses no renderer and no video subsystem.
DecodedPicture DecodePicture(std::string_view bytes, int maxSide);

}  // namespace wk
