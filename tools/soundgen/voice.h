#pragma once
// Turns a layer (or every layer of a voice) into samples for one note.
#include <cstdint>
#include <vector>

#include "recipe.h"

namespace soundgen {

struct NoteOn {
    double freq = 0;         // base frequency that ratios and relative cutoffs refer to
    double gate = kForever;  // seconds until release; a layer's own gate wins if shorter
    double velocity = 1;
    uint64_t seed = 0;
};

// Seconds from the note's start until the layer falls silent (kForever if it never does).
double LayerEnd(const Layer& layer, double gate);

// Adds the layer into `out` from `at` seconds, rendering at most `limit` seconds of it.
void AddLayer(const Layer& layer, const NoteOn& note, double at, double limit,
              std::vector<double>& out);

void AddVoice(const Voice& voice, const NoteOn& note, double at, std::vector<double>& out);

}  // namespace soundgen
