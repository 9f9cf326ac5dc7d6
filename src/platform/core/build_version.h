#pragma once
// The game's version, set once by the build (the project version in CMake).
namespace wk {
const char* BuildVersion();
}
