#pragma once
// Plays a song's tracks through their patches and mixes them with the song's reverb and echo.
#include <vector>

#include "recipe.h"

namespace soundgen {

// Seconds at which a beat falls, with the song's swing applied.
double BeatToSeconds(const Song& song, double beat);

// One buffer per channel. A looping song comes out exactly one loop long, with everything that
// rings past the end (note tails, echoes, reverb) folded back onto the start, so the seam is as
// smooth as any other moment of the piece.
std::vector<std::vector<double>> RenderSong(const Song& song, int channels);

}  // namespace soundgen
