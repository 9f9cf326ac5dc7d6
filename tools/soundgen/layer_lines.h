#pragma once
// The lines that describe one layer: its source, pitch, modulation, filters and envelope.
#include "cursor.h"
#include "recipe.h"

namespace soundgen {

// Applies the line to `layer`; returns false if its keyword is not a layer keyword.
bool ParseLayerLine(Cursor& c, Layer& layer);

}  // namespace soundgen
