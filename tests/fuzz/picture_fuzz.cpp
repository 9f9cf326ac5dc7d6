// Pictures from the network: the bytes of a download as the HTTP worker hands them to the
// decoder, with the client's own side limit. The header check and SDL_image (opened through the
// lazy loader) both see every input; no window is made.
#include <SDL.h>
#include <SDL_image.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/net/http_client.h"
#include "platform/net/picture.h"
#include "support/scratch_home.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::ScratchHome::Get();
    // SDL_image opens its PNG and JPEG decoders on their first picture and keeps them for the
    // process; opened here, they are not taken for a leak of the first input that reaches them.
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const int maxSide = wk::HttpLimits{}.maxPictureSide;

    const wk::PictureHeader header = wk::ReadPictureHeader(bytes);
    if (header.format != wk::PictureFormat::Unknown && (header.width <= 0 || header.height <= 0))
        std::abort();  // a header that reads must give a size

    wk::DecodedPicture picture = wk::DecodePicture(bytes, maxSide);
    if (picture.surface.get() == nullptr) {
        if (picture.error.empty()) std::abort();  // a failure always says why
        return 0;
    }
    SDL_Surface* s = picture.surface.get();
    if (!picture.error.empty() || header.format == wk::PictureFormat::Unknown) std::abort();
    if (s->w <= 0 || s->h <= 0 || s->w > maxSide || s->h > maxSide) std::abort();
    // Touch every row, as the upload to a texture will.
    if (SDL_LockSurface(s) == 0) {
        const auto* pixels = static_cast<const std::uint8_t*>(s->pixels);
        volatile std::uint8_t sum = 0;
        for (int y = 0; y < s->h; ++y) sum = sum + pixels[std::size_t(y) * std::size_t(s->pitch)];
        SDL_UnlockSurface(s);
    }
    return 0;
}
