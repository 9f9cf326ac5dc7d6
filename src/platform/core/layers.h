#pragma once
// Named layers, 0 to 31. The engine names the layers it gives a meaning to ("Ignore Raycast" is
// never hit by taps) and a few general ones; a game names its own at start-up, before any engine
// runs on another thread.
#include <string>

namespace wk {

inline constexpr int kIgnoreRaycastLayer = 2;

int LayerFromName(const std::string& name);  // -1 when unknown
const std::string& LayerName(int layer);     // empty when unnamed
// Names, renames or (with "") unnames one layer; false when the number is out of range or the
// name is taken by another layer.
bool SetLayerName(int layer, const std::string& name);

}  // namespace wk
