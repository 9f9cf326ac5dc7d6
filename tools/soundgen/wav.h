#pragma once
// 16-bit PCM WAV at 44.1 kHz, the format SDL_mixer loads without converting.
#include <filesystem>

#include "render.h"

namespace soundgen {

// Writes through a temporary file so an interrupted build never leaves half a clip behind.
// Returns false if the file cannot be written.
bool WriteWav(const std::filesystem::path& path, const Audio& audio);

}  // namespace soundgen
