#pragma once
// Building blocks shared by voices and the mixer: a portable random source, band-limited
// oscillator edges, a sweepable filter, the envelope shape and the room effects.
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "recipe.h"

namespace soundgen {

inline constexpr double kRate = 44100.0;
inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTwoPi = 2.0 * kPi;

// PCG32. The standard distributions differ between library vendors, and a clip must come out
// byte-identical on every machine.
class Rng {
  public:
    explicit Rng(uint64_t seed);
    uint32_t Next();
    double Uniform() { return Next() * (1.0 / 4294967296.0); }  // [0, 1)
    double Bipolar() { return 2.0 * Uniform() - 1.0; }

  private:
    uint64_t state_ = 0;
    uint64_t inc_ = 0;
};

// FNV-1a: seeds derived from names stay stable when clips are added or reordered.
uint64_t Hash(std::string_view text, uint64_t salt = 0);

inline double Wrap(double phase) {
    return phase - std::floor(phase);
}

// Correction that rounds off a saw or square edge at phase t (increment dt) to keep it from
// aliasing into audible whistles on high notes.
double PolyBlep(double t, double dt);

// Topology-preserving state-variable filter: stays stable while its cutoff moves every sample.
class Svf {
  public:
    void Set(double cutoff, double q);
    double Process(double x, FilterMode mode);

  private:
    double a1_ = 0, a2_ = 0, a3_ = 0, k_ = 1;
    double ic1_ = 0, ic2_ = 0;
    double cutoff_ = -1, q_ = -1;
};

// Envelope level at time t for a note released at `gate`.
double EnvelopeAt(const Envelope& env, double t, double gate);

class DcBlocker {
  public:
    double Process(double x) {
        double y = x - x1_ + 0.99786 * y1_;  // about 15 Hz
        x1_ = x;
        y1_ = y;
        return y;
    }

  private:
    double x1_ = 0, y1_ = 0;
};

// Freeverb's comb and all-pass network; `spread` offsets the delay lines of the right channel.
class Reverb {
  public:
    Reverb(double size, double damp, int spread);
    double Process(double x);
    static double TailSeconds(double size) { return 1.0 + 4.0 * size; }

  private:
    struct Line {
        std::vector<double> buf;
        size_t pos = 0;
        double store = 0;
    };
    std::array<Line, 8> combs_;
    std::array<Line, 4> allpasses_;
    double feedback_ = 0, damp_ = 0;
};

// Feedback echo whose repeats darken a little each time, like tape.
class Echo {
  public:
    Echo(double seconds, double feedback);
    double Process(double x);
    static double TailSeconds(double seconds, double feedback);

  private:
    std::vector<double> buf_;
    size_t pos_ = 0;
    double feedback_ = 0, tone_ = 0;
};

}  // namespace soundgen
