/*
 * Renders a song by playing its tracks in parallel and mixing them in a fixed order. RenderPart
 * turns one time slice of a track into samples, with BeatToSeconds placing the notes. RenderSong
 * joins the slices, pans them into the mix and feeds two mono buses, then runs the echo, the
 * reverb and the DC filter over the full length. For a looping song, Fold finally wraps the tail
 * onto the start, which has to come after the effects so that their tails are wrapped too.
 */
#include "sequencer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <future>

#include "dsp.h"
#include "voice.h"

namespace soundgen {

double BeatToSeconds(const Song& song, double beat) {
    if (song.swing > 0) {
        // Stretch the first unit of every pair and squeeze the second: the off-beat lands late.
        double u = song.swing_unit;
        // Pair boundaries stay where they are and only the middle moves. With swing 0.5 and unit
        // 0.5, pair is 1 and split is 0.75: beat 0.25 goes to 0.375, beat 0.5 to 0.75, and beat 1
        // stays at 1.
        double pair = 2.0 * u;
        double k = std::floor(beat / pair);
        double r = beat - k * pair;
        double split = u * (1.0 + song.swing);
        r = r < u ? r * (split / u) : split + (r - u) * ((pair - split) / u);
        beat = k * pair + r;
    }
    return beat * 60.0 / song.tempo;
}

namespace {

void AddInto(std::vector<double>& to, const std::vector<double>& from, double gain) {
    // Leaving before the resize keeps a bus empty when no track sends to it, and RenderSong relies
    // on that to skip the bus's tail.
    if (gain == 0) return;
    if (to.size() < from.size()) to.resize(from.size(), 0.0);
    for (size_t i = 0; i < from.size(); ++i) to[i] += from[i] * gain;
}

// With a period of 100, sample 105 is added to sample 5. Shorter input is padded with silence, so
// the result is one period long either way. The period must not be 0; the parser ensures this by
// asking a looping song for 'bars'.
std::vector<double> Fold(const std::vector<double>& in, size_t period) {
    std::vector<double> out(period, 0.0);
    for (size_t i = 0; i < in.size(); ++i) out[i % period] += in[i];
    return out;
}

// The notes of a track that start within [from, to) beats, in a buffer that starts at `offset`.
struct Part {
    size_t offset = 0;
    std::vector<double> samples;
};

Part RenderPart(const Song& song, const Track& track, double from, double to) {
    Part part;
    // Rounding down to a whole sample keeps the part's first note at or after the start of its
    // buffer. The fraction is not lost, because shift is computed from the rounded offset.
    part.offset = static_cast<size_t>(std::floor(BeatToSeconds(song, from) * kRate));
    const double shift = static_cast<double>(part.offset) / kRate;
    for (size_t i = 0; i < track.events.size(); ++i) {
        const NoteEvent& ev = track.events[i];
        // The range is half open, so a note on a border belongs to the later part and is not
        // played twice.
        if (ev.beat < from || ev.beat >= to) continue;
        double t0 = BeatToSeconds(song, ev.beat);
        // Swing is applied to both ends, so a note's length is stretched or squeezed along with
        // its position.
        double t1 = BeatToSeconds(song, ev.beat + ev.beats);
        for (size_t k = 0; k < ev.freqs.size(); ++k) {
            NoteOn note{ev.freqs[k], (t1 - t0) * track.legato, ev.velocity,
                        Hash(track.name, i * 8 + k + 1)};
            AddVoice(track.patch, note, t0 - shift, part.samples);
        }
    }
    return part;
}

}  // namespace

std::vector<std::vector<double>> RenderSong(const Song& song, int channels) {
    std::vector<std::vector<double>> mix(static_cast<size_t>(channels));
    std::vector<double> reverb_bus, echo_bus;

    // Each track is cut by time into a few parts that render side by side. The parts are summed
    // in a fixed order, so the result is the same bit for bit however they are scheduled.
    constexpr int kParts = 4;
    double end = 0;
    for (const Track& track : song.tracks) {
        for (const NoteEvent& ev : track.events) end = std::max(end, ev.beat + ev.beats);
    }
    std::vector<std::future<Part>> jobs;
    jobs.reserve(song.tracks.size() * kParts);
    for (const Track& track : song.tracks) {
        for (int p = 0; p < kParts; ++p) {
            double from = end * p / kParts;
            // With an end at beat 16 the parts start at 0, 4, 8 and 12. The last one is
            // open-ended, so rounding can't drop a late note.
            double to = p == kParts - 1 ? kForever : end * (p + 1) / kParts;
            // std::async copies its arguments, so std::cref is what passes the song and track by
            // reference. Both outlive the jobs, as futures from std::async wait for their thread
            // when destroyed.
            jobs.push_back(std::async(std::launch::async, RenderPart, std::cref(song),
                                      std::cref(track), from, to));
        }
    }
    for (size_t t = 0; t < song.tracks.size(); ++t) {
        const Track& track = song.tracks[t];
        std::vector<double> buf;
        for (int p = 0; p < kParts; ++p) {
            Part part = jobs[t * kParts + p].get();
            if (buf.size() < part.offset + part.samples.size()) {
                buf.resize(part.offset + part.samples.size(), 0.0);
            }
            for (size_t n = 0; n < part.samples.size(); ++n)
                buf[part.offset + n] += part.samples[n];
        }
        if (channels == 1) {
            AddInto(mix[0], buf, track.gain);
        } else {
            // Pan 0 gives an angle of 45 degrees and about 0.707 on both sides; pan -1 gives 0
            // degrees and the left channel alone. The squares of the two gains add up to 1. Mono
            // ignores pan.
            double angle = (track.pan + 1.0) * kPi / 4.0;  // constant power
            AddInto(mix[0], buf, track.gain * std::cos(angle));
            AddInto(mix[1], buf, track.gain * std::sin(angle));
        }
        // The sends are mono and follow the track's gain but not its pan.
        AddInto(reverb_bus, buf, track.gain * track.reverb_send);
        AddInto(echo_bus, buf, track.gain * track.delay_send);
    }

    double echo_seconds = song.delay_beats * 60.0 / song.tempo;
    size_t length = 0;
    for (const auto& ch : mix) length = std::max(length, ch.size());
    if (!reverb_bus.empty()) {
        length = std::max(
            length,
            reverb_bus.size() + static_cast<size_t>(Reverb::TailSeconds(song.reverb_size) * kRate));
    }
    if (!echo_bus.empty() && echo_seconds > 0) {
        length = std::max(
            length,
            echo_bus.size() +
                static_cast<size_t>(Echo::TailSeconds(echo_seconds, song.delay_feedback) * kRate));
    }
    // The loops below index the mix and both buses up to length, so all of them need the same
    // size, even an unused bus.
    for (auto& ch : mix) ch.resize(length, 0.0);
    reverb_bus.resize(length, 0.0);
    echo_bus.resize(length, 0.0);

    if (echo_seconds > 0) {
        // The echo feeds the reverb too, so repeats sit in the same room.
        Echo echo(echo_seconds, song.delay_feedback);
        for (size_t n = 0; n < length; ++n) {
            double e = echo.Process(echo_bus[n]);
            for (auto& ch : mix) ch[n] += e * 0.7;
            reverb_bus[n] += e * 0.3;
        }
    }
    // The reverb and the DC filter carry state from sample to sample, so each channel needs its
    // own pair.
    for (size_t c = 0; c < mix.size(); ++c) {
        Reverb reverb(song.reverb_size, song.reverb_damp, static_cast<int>(c) * 23);
        DcBlocker dc;
        for (size_t n = 0; n < length; ++n)
            mix[c][n] = dc.Process(mix[c][n] + reverb.Process(reverb_bus[n]));
    }

    if (song.loop) {
        auto period = static_cast<size_t>(std::lround(BeatToSeconds(song, song.Beats()) * kRate));
        for (auto& ch : mix) ch = Fold(ch, period);
    }
    return mix;
}

}  // namespace soundgen
