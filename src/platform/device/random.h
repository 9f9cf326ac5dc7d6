#pragma once
// Seedable uniform random numbers. The generator and the reduction to a range are fully
// specified here (not left to the standard library's distributions), so a seed gives the same
// draws on every build and platform — replays and the solver rely on that.
#include <cstdint>
#include <random>

namespace wk {

class Random {
  public:
    Random();  // seeded from the system's entropy source
    explicit Random(std::uint64_t seed) : engine_(seed) {}

    void Seed(std::uint64_t seed) { engine_.seed(seed); }
    // Uniform in [min, max); min when max <= min.
    int Range(int min, int max);

    // This thread's default source (each engine runs on its own thread).
    static Random& ThisThread();

  private:
    std::mt19937_64 engine_;
};

}  // namespace wk
