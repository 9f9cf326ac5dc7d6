/*
 * Draws integers from a per-thread generator that starts from a random seed until Seed() fixes it.
 */
#include "sound/sound_random.h"

#include <random>

namespace {
std::mt19937& Generator() {
    thread_local std::mt19937 engine{std::random_device{}()};
    return engine;
}
}  // namespace

int SoundRandom::Range(int min, int maxExclusive) {
    // An empty range gives min; the distribution below needs its lower bound not above its upper.
    if (maxExclusive <= min + 1) return min;
    return std::uniform_int_distribution<int>(min, maxExclusive - 1)(Generator());
}

void SoundRandom::Seed(std::uint32_t seed) {
    Generator().seed(seed);
}
