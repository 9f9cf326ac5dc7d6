/*
 * Computes sound one sample at a time. Ramp::At and EnvelopeAt depend only on the settings and
 * time they are given, while Rng, Svf, Reverb and Echo carry state from call to call, so each
 * signal needs its own instance and its samples must arrive in order. Svf::Set must come before
 * Process, because the coefficients start at zero. The echo and reverb read a delay slot before
 * overwriting it, which makes the delay as long as the buffer.
 */
#include "dsp.h"

#include <algorithm>

namespace soundgen {

double Ramp::At(double t) const {
    double value = from;
    double t0 = 0;
    for (const Segment& seg : segments) {
        // A zero-length segment fails this test, so the value jumps to its target with no division
        // by zero. Halfway from 200 to 400, the exponential path gives about 283 and the linear
        // one 300.
        if (t < t0 + seg.seconds) {
            double u = (t - t0) / seg.seconds;
            return exponential ? value * std::pow(seg.to / value, u) : value + (seg.to - value) * u;
        }
        value = seg.to;
        t0 += seg.seconds;
    }
    return value;
}

Rng::Rng(uint64_t seed) : inc_((seed << 1u) | 1u) {
    Next();
    state_ += seed;
    Next();
}

uint32_t Rng::Next() {
    uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<uint32_t>(old >> 59u);
    // The mask handles rot == 0: shifting a 32-bit value by 32 is undefined, whereas (32 - 0) & 31
    // shifts by 0.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

uint64_t Hash(std::string_view text, uint64_t salt) {
    uint64_t h = 1469598103934665603ULL ^ (salt * 0x9E3779B97F4A7C15ULL);
    for (char c : text) {
        // The cast keeps bytes above 127 hashing alike whether or not the platform's char is
        // signed.
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ULL;
    }
    return h;
}

// The correction runs from 0 to 1 just before the wrap and from -1 to 0 just after it; phases
// further than dt from the edge get 0.
double PolyBlep(double t, double dt) {
    if (dt <= 0) return 0;
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0;
}

void Svf::Set(double cutoff, double q) {
    if (cutoff == cutoff_ && q == q_) return;
    cutoff_ = cutoff;
    q_ = q;
    // The ceiling of 19845 Hz keeps tan away from its pole at half the sample rate.
    double fc = std::clamp(cutoff, 10.0, 0.45 * kRate);
    double g = std::tan(kPi * fc / kRate);
    k_ = 1.0 / q;
    a1_ = 1.0 / (1.0 + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
}

double Svf::Process(double x, FilterMode mode) {
    double v3 = x - ic2_;
    double v1 = a1_ * ic1_ + a2_ * v3;
    double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    switch (mode) {
        case FilterMode::Lowpass:
            return v2;
        case FilterMode::Highpass:
            return x - k_ * v1 - v2;
        case FilterMode::Bandpass:
            return k_ * v1;  // unity gain at the centre, whatever the q
        case FilterMode::Notch:
            return x - k_ * v1;
    }
    return x;
}

namespace {

// Falls from 1 to exactly 0 over u in [0, 1] with an exponential look, so a decay sounds
// natural yet never leaves a step when the note is cut.
double Fall(double u) {
    constexpr double kSteep = 5.0;
    static const double floor_level = std::exp(-kSteep);
    return (std::exp(-kSteep * u) - floor_level) / (1.0 - floor_level);
}

double HeldLevel(const Envelope& e, double t) {
    if (t < e.attack) return t / e.attack;
    t -= e.attack;
    if (t < e.hold) return 1.0;
    t -= e.hold;
    if (t < e.decay) return e.sustain + (1.0 - e.sustain) * Fall(t / e.decay);
    return e.sustain;
}

}  // namespace

double EnvelopeAt(const Envelope& env, double t, double gate) {
    if (t < gate) return HeldLevel(env, t);
    double r = t - gate;
    if (r >= env.release) return 0.0;
    // Release starts from the level reached at `gate`: with attack 0.1 and gate 0.05 it falls from
    // 0.5, not from 1.
    return HeldLevel(env, gate) * Fall(r / env.release);
}

Reverb::Reverb(double size, double damp, int spread)
    : feedback_(0.7 + 0.28 * std::clamp(size, 0.0, 1.0)), damp_(0.4 * std::clamp(damp, 0.0, 1.0)) {
    static constexpr std::array<int, 8> kCombs{1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static constexpr std::array<int, 4> kAllpasses{556, 441, 341, 225};
    for (size_t i = 0; i < combs_.size(); ++i) combs_[i].buf.assign(kCombs[i] + spread, 0.0);
    for (size_t i = 0; i < allpasses_.size(); ++i)
        allpasses_[i].buf.assign(kAllpasses[i] + spread, 0.0);
}

double Reverb::Process(double x) {
    double in = x * 0.015;
    double out = 0;
    for (Line& c : combs_) {
        double y = c.buf[c.pos];
        // This low-pass sits inside the feedback loop, so treble fades faster than bass.
        c.store = y * (1.0 - damp_) + c.store * damp_;
        c.buf[c.pos] = in + c.store * feedback_;
        if (++c.pos == c.buf.size()) c.pos = 0;
        out += y;
    }
    for (Line& a : allpasses_) {
        double b = a.buf[a.pos];
        a.buf[a.pos] = out + b * 0.5;
        if (++a.pos == a.buf.size()) a.pos = 0;
        out = b - out;
    }
    return out * 3.0;
}

Echo::Echo(double seconds, double feedback)
    : buf_(std::max<size_t>(1, static_cast<size_t>(std::lround(seconds * kRate))), 0.0),
      feedback_(feedback) {}

double Echo::Process(double x) {
    double y = buf_[pos_];
    tone_ += 0.35 * (y - tone_);
    buf_[pos_] = x + tone_ * feedback_;
    if (++pos_ == buf_.size()) pos_ = 0;
    return y;
}

double Echo::TailSeconds(double seconds, double feedback) {
    if (feedback <= 0.001) return seconds;
    // Repeats needed to fall by 60 dB.
    return seconds * (1.0 + std::log(0.001) / std::log(feedback));
}

}  // namespace soundgen
