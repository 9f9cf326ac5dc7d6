#include "platform/net/picture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstring>

namespace wk {
namespace {

std::uint32_t Be32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}
unsigned Be16(const unsigned char* p) {
    return (unsigned{p[0]} << 8) | unsigned{p[1]};
}

PictureHeader ReadPng(const unsigned char* p, std::size_t n) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Signature, then the IHDR chunk: length, type, width, height.
    if (n < 24 || std::memcmp(p, kSignature, 8) != 0 || std::memcmp(p + 12, "IHDR", 4) != 0)
        return {};
    const std::uint32_t w = Be32(p + 16), h = Be32(p + 20);
    if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return {};
    return {PictureFormat::Png, static_cast<int>(w), static_cast<int>(h)};
}

// Whether the chunks after the signature run whole up to IEND. SDL_image's reader ignores a
// short read and hands libpng stale bytes instead, which can loop for ever on a file cut short
// (a stale ancillary chunk with a bad checksum is only a warning), so libpng must never read
// past the end.
bool PngComplete(const unsigned char* p, std::size_t n) {
    std::size_t at = 8;
    while (n - at >= 12) {
        const std::uint32_t length = Be32(p + at);
        if (length > 0x7FFFFFFF || length > n - at - 12) return false;
        if (std::memcmp(p + at + 4, "IEND", 4) == 0) return true;
        at += 12 + length;
    }
    return false;
}

bool IsStartOfFrame(unsigned m) {
    // SOF0..SOF15 except DHT (C4), JPG (C8) and DAC (CC), which share the range.
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

PictureHeader ReadJpeg(const unsigned char* p, std::size_t n) {
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8) return {};
    std::size_t i = 2;
    while (i + 1 < n) {
        if (p[i] != 0xFF) return {};
        while (i < n && p[i] == 0xFF) ++i;  // fill bytes
        if (i >= n) return {};
        const unsigned m = p[i++];
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) continue;  // markers without a segment
        if (m == 0xD9 || m == 0xDA) return {};                // image data before any frame
        if (i + 2 > n) return {};
        const unsigned len = Be16(p + i);
        if (len < 2) return {};
        if (IsStartOfFrame(m)) {
            if (len < 7 || i + 7 > n) return {};
            const int h = static_cast<int>(Be16(p + i + 3));
            const int w = static_cast<int>(Be16(p + i + 5));
            if (w == 0 || h == 0) return {};  // height given later by DNL: libjpeg refuses it too
            return {PictureFormat::Jpeg, w, h};
        }
        i += len;
    }
    return {};
}

}  // namespace

void SurfaceDeleter::operator()(SDL_Surface* s) const {
    SDL_FreeSurface(s);
}

PictureHeader ReadPictureHeader(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    if (PictureHeader h = ReadPng(p, bytes.size()); h.format != PictureFormat::Unknown) return h;
    return ReadJpeg(p, bytes.size());
}

DecodedPicture DecodePicture(std::string_view bytes, int maxSide) {
    DecodedPicture out;
    const PictureHeader header = ReadPictureHeader(bytes);
    if (header.format == PictureFormat::Unknown) {
        out.error = "not a PNG or JPEG picture";
        return out;
    }
    auto tooLarge = [&](int w, int h) {
        out.error = "picture too large (" + std::to_string(w) + "x" + std::to_string(h) +
                    ", limit " + std::to_string(maxSide) + "x" + std::to_string(maxSide) + ")";
    };
    if (header.width > maxSide || header.height > maxSide) {
        tooLarge(header.width, header.height);
        return out;
    }
    if (bytes.size() > 0x7FFFFFFF) {
        out.error = "picture too large (file)";
        return out;
    }
    if (header.format == PictureFormat::Png &&
        !PngComplete(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size())) {
        out.error = "picture could not be decoded: the PNG is cut short";
        return out;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) {
        out.error = std::string("picture could not be read: ") + SDL_GetError();
        return out;
    }
    // The format's own loader: IMG_LoadTyped_RW goes by the bytes, not the type it is given,
    // and would hand a "JPEG" with "<svg" inside to the SVG rasteriser at the size it asks for.
    SurfacePtr surface(header.format == PictureFormat::Png ? IMG_LoadPNG_RW(rw)
                                                           : IMG_LoadJPG_RW(rw));
    SDL_RWclose(rw);
    if (!surface) {
        out.error = std::string("picture could not be decoded: ") + IMG_GetError();
        return out;
    }
    // The header and the decoder agree in practice; the decoder's word is final.
    if (surface->w > maxSide || surface->h > maxSide) {
        tooLarge(surface->w, surface->h);
        return out;
    }
    out.surface = std::move(surface);
    return out;
}

}  // namespace wk
