#pragma once
// Uniform random integers for the sound code, seedable for tests. Kept private to sound/ so it
// can give way to the engine's own random source later.
#include <cstdint>

class SoundRandom {
  public:
    // Uniform in [min, maxExclusive).
    static int Range(int min, int maxExclusive);
    static void Seed(std::uint32_t seed);
};
