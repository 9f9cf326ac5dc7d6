#pragma once
// A clip from its recipe to finished samples: synthesis, room, then the level and edge rules
// every game sound follows (peak at the recipe's level, no dead air at the head, no click at
// the tail).
#include <vector>

#include "recipe.h"

namespace soundgen {

struct Audio {
    std::vector<std::vector<double>> channels;  // planar, in [-1, 1]
    // Level of the mix before normalising, for balancing layers and tracks by ear and eye.
    double raw_peak = 0, raw_rms = 0;
    size_t Frames() const { return channels.empty() ? 0 : channels[0].size(); }
};

Audio RenderClip(const Clip& clip);

}  // namespace soundgen
