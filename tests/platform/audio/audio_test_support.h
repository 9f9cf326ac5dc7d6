/*
 * Writes small PCM files with a chosen format, and on request an odd-sized extra chunk or a false
 * data size. WriteWav builds the body in memory first, because the outer header needs its length.
 */
#pragma once
// Helpers for audio tests: a scratch folder and a WAV writer.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace audiotest {

using TempDir = testsupport::TempDir;

// Tests fill this by position, as in {22050, 1, 16, 1102}, so the order of the fields matters. The
// defaults give 11025 / 22050 = 0.5 s.
struct WavSpec {
    int rate = 22050;
    int channels = 1;
    int bits = 16;
    int frames = 11025;
    bool oddChunkFirst = false;         // a 3-byte chunk (padded) before "fmt "
    std::uint32_t claimedDataSize = 0;  // non-zero: the size written in the data header
};

inline void Put32(std::string& s, std::uint32_t v) {
    // Lowest byte first, whatever the host's byte order: 22050 (0x5622) becomes 22 56 00 00.
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
inline void Put16(std::string& s, std::uint16_t v) {
    s.push_back(static_cast<char>(v & 0xff));
    s.push_back(static_cast<char>(v >> 8));
}

// Silent PCM samples in a RIFF/WAVE file.
inline void WriteWav(const std::filesystem::path& file, const WavSpec& w) {
    std::uint16_t blockAlign = static_cast<std::uint16_t>(w.channels * w.bits / 8);
    std::uint32_t dataSize = static_cast<std::uint32_t>(w.frames) * blockAlign;
    std::string body = "WAVE";
    if (w.oddChunkFirst) {
        body += "junk";
        // The size leaves out the pad byte, which keeps the next chunk at an even offset.
        Put32(body, 3);
        body += std::string("abc") + '\0';
    }
    body += "fmt ";
    Put32(body, 16);
    Put16(body, 1);
    Put16(body, static_cast<std::uint16_t>(w.channels));
    Put32(body, static_cast<std::uint32_t>(w.rate));
    Put32(body, static_cast<std::uint32_t>(w.rate) * blockAlign);
    Put16(body, blockAlign);
    Put16(body, static_cast<std::uint16_t>(w.bits));
    body += "data";
    // Only the header lies: the samples written below still take dataSize bytes.
    Put32(body, w.claimedDataSize ? w.claimedDataSize : dataSize);
    // 8-bit WAV samples are unsigned with silence at 0x80; wider ones are signed around 0.
    body += std::string(dataSize, w.bits == 8 ? '\x80' : '\0');
    std::string file_ = "RIFF";
    Put32(file_, static_cast<std::uint32_t>(body.size()));
    file_ += body;
    std::ofstream(file, std::ios::binary) << file_;
}

}  // namespace audiotest
