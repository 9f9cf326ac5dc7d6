#pragma once
// Limits on what one load may build. Data files are outside input: a file past a limit is
// refused with a load error before anything is built, so no file can exhaust memory, overflow
// the stack with recursion or stall the loop. Each is far above the shipped files (their largest
// value today is given with each, prefabs expanded); the particle count, polygon vertices and
// the like are limited where they are read.
#include <cstddef>

namespace wk::limits {

// Objects one load builds, prefab instances expanded: a scene, or one copy of a prefab or a
// template (shipped: 63, the SoundTest scene; a level: 45).
inline constexpr std::size_t kObjectsPerLoad = 20'000;

// Objects nested in objects, a root being depth 1 (shipped: 4). Building, activating and
// destroying recurse over children, so this bounds the stack they use.
inline constexpr int kObjectDepth = 64;

// Prefab instances nested in prefab instances along one branch (shipped: 3).
inline constexpr int kPrefabDepth = 16;

// Arrays and objects nested in one JSON document (shipped: 10). Copying a JSON value recurses,
// so this is checked right after parsing; it leaves room for kObjectDepth objects (two levels
// each) with their settings.
inline constexpr int kJsonDepth = 256;

// Bytes of one data file read as JSON (shipped: 41 KiB). Every object keeps a copy of the JSON it
// was built from, children included, so this also bounds what a deep file can cost in memory.
inline constexpr std::size_t kJsonFileBytes = 4u << 20;

}  // namespace wk::limits
