/*
 * Works out how long a PCM WAV file plays by walking its chunk headers, without decoding a sample.
 * The fmt chunk gives the bytes per second, the data chunk the byte count, and their quotient is
 * the length. So fmt has to come before data, and other chunks are skipped by size.
 */
#include "platform/audio/audio_clip.h"

#include <array>
#include <cstdint>
#include <fstream>

namespace wk {

const std::string& AudioClip::name() const {
    // Static because the name is returned by reference, which must outlive the call even for an
    // empty clip.
    static const std::string kNone;
    return data_ ? data_->name : kNone;
}

namespace {
std::uint32_t Le32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint16_t Le16(const unsigned char* p) {
    return std::uint16_t(p[0] | p[1] << 8);
}
}  // namespace

std::optional<double> ReadWavLength(const std::filesystem::path& file) {
    std::error_code ec;
    const auto fileSize = std::filesystem::file_size(file, ec);
    if (ec) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::array<unsigned char, 12> riff{};
    if (!in.read(reinterpret_cast<char*>(riff.data()), riff.size())) return std::nullopt;
    if (std::string_view(reinterpret_cast<char*>(riff.data()), 4) != "RIFF" ||
        std::string_view(reinterpret_cast<char*>(riff.data()) + 8, 4) != "WAVE")
        return std::nullopt;

    std::uint32_t byteRate = 0;
    bool haveFmt = false;
    std::uint64_t at = riff.size();
    // A whole 8-byte header must fit, which also keeps `fileSize - body` below from wrapping under
    // zero.
    while (at + 8 <= fileSize) {
        std::array<unsigned char, 8> head{};
        in.seekg(static_cast<std::streamoff>(at));
        if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return std::nullopt;
        std::string_view id(reinterpret_cast<char*>(head.data()), 4);
        std::uint64_t size = Le32(head.data() + 4);
        std::uint64_t body = at + 8;
        if (id == "fmt ") {
            std::array<unsigned char, 16> fmt{};
            if (size < fmt.size() || !in.read(reinterpret_cast<char*>(fmt.data()), fmt.size()))
                return std::nullopt;
            std::uint32_t rate = Le32(fmt.data() + 4);
            std::uint16_t blockAlign = Le16(fmt.data() + 12);
            // Frames per second times bytes per frame: 44100 * 4 = 176400, so 352800 data bytes
            // last 2 s.
            byteRate = rate * blockAlign;
            haveFmt = true;
        } else if (id == "data") {
            if (!haveFmt || byteRate == 0) return std::nullopt;
            // Writers that stream sometimes leave the size unset: trust the file instead.
            std::uint64_t available = fileSize - body;
            if (size > available) size = available;
            return static_cast<double>(size) / byteRate;
        }
        // A 5-byte chunk at 12 has its body at 20 and the next header at 26, not 25.
        at = body + size + (size & 1);  // chunks are padded to even sizes
    }
    return std::nullopt;
}

}  // namespace wk
