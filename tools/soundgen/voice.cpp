/*
 * Renders one note of a layer by computing how long it sounds, growing the output buffer to fit
 * and mixing samples in on top of what is there. Each sample passes from source through ring
 * modulation, drive, filters, tremolo, flicker and level to the envelope. Oscillator phases,
 * filters and the random generator are local to one call, so notes share nothing but the buffer.
 */
#include "voice.h"

#include <algorithm>
#include <cmath>

#include "dsp.h"

namespace soundgen {

namespace {

// Phase and dt are in cycles, dt being the advance per sample. Waves without a case here give
// silence.
double Oscillator(Wave wave, double phase, double dt, double duty, bool smooth) {
    switch (wave) {
        case Wave::Sine:
            return std::sin(kTwoPi * phase);
        case Wave::Triangle:
            // The quarter-cycle shift makes the triangle start at zero: phase 0 gives 1 - 4 * 0.25
            // = 0, and phase 0.25 gives the peak of 1.
            return 1.0 - 4.0 * std::abs(Wrap(phase + 0.25) - 0.5);
        case Wave::Saw: {
            double t = Wrap(phase + 0.5);  // starts at zero rather than on an edge
            return 2.0 * t - 1.0 - (smooth ? PolyBlep(t, dt) : 0.0);
        }
        case Wave::Square:
        case Wave::Pulse: {
            double t = Wrap(phase);
            double w = wave == Wave::Square ? 0.5 : duty;
            double v = t < w ? 1.0 : -1.0;
            // The wave jumps up at t = 0 and down at t = w, so each edge gets its own correction;
            // the second is shifted to put the fall at zero.
            if (smooth) v += PolyBlep(t, dt) - PolyBlep(Wrap(t - w + 1.0), dt);
            return v;
        }
        default:
            return 0.0;
    }
}

// Random gain wander, held and smoothed: arcs and failing motors never hum steadily.
class Flicker {
  public:
    // Keeps a reference to the caller's generator, so flicker and noise draw from one sequence and
    // changing the order of draws changes the sound.
    Flicker(double rate, double depth, Rng& rng) : rate_(rate), depth_(depth), rng_(rng) {}
    double Next() {
        if (rate_ <= 0) return 1.0;
        if (--left_ <= 0) {
            // Holds each target for 0.5 to 1.5 periods; a rate of 10 at 44100 Hz gives about 2205
            // to 6615 samples.
            left_ = std::max(1, static_cast<int>(kRate / rate_ * (0.5 + rng_.Uniform())));
            target_ = 1.0 - depth_ * rng_.Uniform();
        }
        // Capping the step at 1 keeps a high rate from overshooting the target.
        level_ += (target_ - level_) * std::min(1.0, 4.0 * rate_ / kRate);
        return level_;
    }

  private:
    double rate_, depth_;
    Rng& rng_;
    int left_ = 0;
    double target_ = 1, level_ = 1;
};

}  // namespace

// Takes the earliest of several endings. With attack 0.01, decay 0.2, release 0.3 and gate 1, a
// sustained layer ends at 1.3 seconds, but with zero sustain it ends at 0.21.
double LayerEnd(const Layer& layer, double gate) {
    const Envelope& e = layer.env;
    double end = e.sustain <= 0 ? e.attack + e.hold + e.decay : kForever;
    gate = std::min(gate, layer.gate);
    if (gate < kForever) end = std::min(end, gate + e.release);
    if (layer.wave == Wave::Partials) {
        double longest = 0;
        for (const Partial& p : layer.partials) longest = std::max(longest, p.t60);
        end = std::min(end, longest);
    }
    if (!layer.level.Constant() && layer.level.segments.back().to <= 0) {
        double fade = 0;
        for (const auto& seg : layer.level.segments) fade += seg.seconds;
        end = std::min(end, fade);
    }
    return end;
}

void AddLayer(const Layer& layer, const NoteOn& note, double at, double limit,
              std::vector<double>& out) {
    double gate = std::min(note.gate, layer.gate);
    double seconds = std::min(LayerEnd(layer, note.gate), limit);
    // An endless layer has no finite sample count, so without a limit it adds nothing. The negated
    // test also rejects NaN.
    if (!(seconds > 0) || seconds == kForever) return;
    auto first = static_cast<size_t>(std::max(0L, std::lround((at + layer.start) * kRate)));
    auto count = static_cast<size_t>(std::ceil(seconds * kRate));
    if (out.size() < first + count) out.resize(first + count, 0.0);

    // Noise depends only on the two seeds, so the same note and layer render identically every
    // time.
    Rng rng(note.seed ^ layer.seed);
    Flicker flicker(layer.flicker_rate, layer.flicker_depth, rng);
    std::vector<Svf> filters(layer.filters.size());
    std::vector<double> partial_phase(layer.partials.size(), 0.0);
    const double base = note.freq;
    const double detune = std::exp2(layer.detune_cents / 1200.0);
    const double amp = layer.gain * note.velocity;
    // Edge smoothing relies on dt, which leaves out the phase shift that FM adds.
    const bool smooth = !layer.fm;
    double phase = 0, mod_phase = 0, ring_phase = 0, am_phase = 0;

    for (size_t n = 0; n < count; ++n) {
        double t = static_cast<double>(n) / kRate;
        double f = 0;
        if (layer.has_pitch) {
            f = layer.pitch.At(t) * (layer.relative_pitch ? base : 1.0) * detune;
            if (layer.vibrato_cents > 0) {
                double fade = layer.vibrato_delay > 0 ? std::min(1.0, t / layer.vibrato_delay) : 1;
                f *= std::exp2(layer.vibrato_cents / 1200.0 * fade *
                               std::sin(kTwoPi * layer.vibrato_rate * t));
            }
        }
        double dt = f / kRate;

        double pm = 0;
        if (layer.fm) {
            pm = layer.fm_index.At(t) * std::sin(kTwoPi * mod_phase);
            mod_phase =
                Wrap(mod_phase + (layer.fm_freq > 0 ? layer.fm_freq : f * layer.fm_ratio) / kRate);
        }

        double s = 0;
        switch (layer.wave) {
            case Wave::Noise:
                s = rng.Bipolar();
                break;
            case Wave::Dust:
                // Density is impulses per second: 441 at 44100 Hz gives each sample a 1% chance.
                if (rng.Uniform() < layer.density.At(t) / kRate) {
                    s = (0.3 + 0.7 * rng.Uniform()) * (rng.Uniform() < 0.5 ? -1.0 : 1.0);
                }
                break;
            case Wave::Partials:
                for (size_t i = 0; i < layer.partials.size(); ++i) {
                    const Partial& p = layer.partials[i];
                    double pf = f * p.ratio;
                    // Partials too near half the sample rate are muted, yet their phase still
                    // advances, so they return in step if the pitch falls.
                    if (pf < 0.45 * kRate) {
                        // exp(-6.9078) is about 0.001, so a partial is 60 dB down at t60, which is
                        // where LayerEnd lets it stop.
                        s += p.amp * std::exp(-6.9078 * t / p.t60) *
                             std::sin(kTwoPi * partial_phase[i] + pm);
                    }
                    partial_phase[i] = Wrap(partial_phase[i] + pf / kRate);
                }
                break;
            default:
                // pm is in radians, hence the division to get cycles.
                s = Oscillator(layer.wave, Wrap(phase + pm / kTwoPi), dt, layer.duty, smooth);
                break;
        }
        phase = Wrap(phase + dt);

        if (layer.ring) {
            s *= std::sin(kTwoPi * ring_phase);
            ring_phase =
                Wrap(ring_phase +
                     (layer.ring_freq > 0 ? layer.ring_freq : f * layer.ring_ratio) / kRate);
        }
        // Dividing by tanh(drive) keeps a full-scale input at full scale; the guard avoids
        // dividing by zero.
        if (layer.drive > 0) s = std::tanh(layer.drive * s) / std::tanh(layer.drive);
        for (size_t i = 0; i < filters.size(); ++i) {
            const Filter& filter = layer.filters[i];
            // Relative cutoffs follow the note's base frequency, or the current pitch when the
            // note has none.
            double cutoff = filter.cutoff.At(t) * (filter.relative ? (base > 0 ? base : f) : 1.0);
            filters[i].Set(cutoff, filter.q);
            s = filters[i].Process(s, filter.mode);
        }
        if (layer.am_depth > 0) {
            // Gain swings between 1 and 1 - am_depth, starting at 1.
            s *= 1.0 - layer.am_depth * (0.5 - 0.5 * std::cos(kTwoPi * am_phase));
            am_phase = Wrap(am_phase + layer.am_rate.At(t) / kRate);
        }
        s *= flicker.Next() * layer.level.At(t);
        out[first + n] += s * amp * EnvelopeAt(layer.env, t, gate);
    }
}

void AddVoice(const Voice& voice, const NoteOn& note, double at, std::vector<double>& out) {
    for (const Layer& layer : voice.layers) AddLayer(layer, note, at, kForever, out);
}

}  // namespace soundgen
