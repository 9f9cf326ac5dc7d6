/*
 * Builds a complete WAV image in memory, header first and then interleaved samples, and writes it
 * out in one go. The bytes go to a sibling file that is renamed over the target only after the
 * write succeeds.
 */
#include "wav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "dsp.h"

namespace soundgen {

namespace {

// Emits the low byte first, as WAV requires, whatever the host's byte order.
void Put16(std::vector<char>& out, uint32_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>((v >> 8) & 0xff));
}

void Put32(std::vector<char>& out, uint32_t v) {
    Put16(out, v & 0xffff);
    Put16(out, v >> 16);
}

void PutTag(std::vector<char>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

}  // namespace

bool WriteWav(const std::filesystem::path& path, const Audio& audio) {
    const auto channels = static_cast<uint32_t>(audio.channels.size());
    const auto frames = static_cast<uint32_t>(audio.Frames());
    const uint32_t rate = static_cast<uint32_t>(kRate);
    const uint32_t data_bytes = frames * channels * 2;

    std::vector<char> bytes;
    bytes.reserve(44 + data_bytes);
    PutTag(bytes, "RIFF");
    // The RIFF size leaves out its own tag and size field: 44 header bytes minus 8 is 36.
    Put32(bytes, 36 + data_bytes);
    PutTag(bytes, "WAVE");
    PutTag(bytes, "fmt ");
    Put32(bytes, 16);
    Put16(bytes, 1);  // PCM
    Put16(bytes, channels);
    Put32(bytes, rate);
    // Bytes per second, then bytes per frame: stereo at 44100 Hz gives 176400 and 4.
    Put32(bytes, rate * channels * 2);
    Put16(bytes, channels * 2);
    Put16(bytes, 16);
    PutTag(bytes, "data");
    Put32(bytes, data_bytes);
    for (uint32_t n = 0; n < frames; ++n) {
        for (const auto& ch : audio.channels) {
            // Clamping before scaling keeps loud mixes from wrapping around in 16 bits; the result
            // stays within -32767 to 32767.
            long v = std::lround(std::clamp(ch[n], -1.0, 1.0) * 32767.0);
            Put16(bytes, static_cast<uint32_t>(static_cast<int16_t>(v)) & 0xffff);
        }
    }

    std::filesystem::path tmp = path;
    tmp += ".tmp";
    {
        // The enclosing block closes the stream before the rename.
        std::ofstream file(tmp, std::ios::binary | std::ios::trunc);
        if (!file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    return !ec;
}

}  // namespace soundgen
