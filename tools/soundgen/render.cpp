/*
 * Renders a clip to samples and brings it to its final level. RenderClip gets the raw mix from
 * RenderSong for songs and from RenderEffect for the rest, and records its peak and RMS before
 * anything is scaled. Clips that don't loop are then trimmed and faded, and last of all Normalise
 * scales the channels by one common gain, which keeps the balance between them.
 */
#include "render.h"

#include <algorithm>
#include <cmath>

#include "dsp.h"
#include "sequencer.h"
#include "voice.h"

namespace soundgen {

namespace {

// Sums the layers into one mono buffer, then adds echo, reverb and a DC filter. An explicit length
// fixes the size exactly, cutting or padding with silence; otherwise the buffer is the dry sound
// plus the longer of the two effect tails.
std::vector<double> RenderEffect(const Clip& clip) {
    std::vector<double> dry;
    double limit = clip.length > 0 ? clip.length : kForever;
    for (const Layer& layer : clip.voice.layers) {
        NoteOn note{clip.base_freq, kForever, 1.0, 0};
        // The limit is counted from the layer's own start: with a length of 2 s, a layer starting
        // at 0.5 s gets 1.5 s. Without a length it stays infinite.
        AddLayer(layer, note, 0, limit - layer.start, dry);
    }
    const Effects& fx = clip.fx;
    size_t tail = 0;
    if (fx.reverb_mix > 0) {
        tail = std::max(tail, static_cast<size_t>(Reverb::TailSeconds(fx.reverb_size) * kRate));
    }
    if (fx.delay_mix > 0) {
        double echo = Echo::TailSeconds(fx.delay_time, fx.delay_feedback);
        tail = std::max(tail, static_cast<size_t>(echo * kRate));
    }
    size_t length =
        clip.length > 0 ? static_cast<size_t>(std::lround(clip.length * kRate)) : dry.size() + tail;
    dry.resize(length, 0.0);

    std::vector<double> out = dry;
    // The echo comes first because the reverb is fed from its result, so the repeats are
    // reverberated too.
    if (fx.delay_mix > 0) {
        Echo echo(fx.delay_time, fx.delay_feedback);
        for (size_t n = 0; n < length; ++n) out[n] += fx.delay_mix * echo.Process(dry[n]);
    }
    if (fx.reverb_mix > 0) {
        Reverb reverb(fx.reverb_size, fx.reverb_damp, 0);
        std::vector<double> send = out;
        for (size_t n = 0; n < length; ++n) out[n] += fx.reverb_mix * reverb.Process(send[n]);
    }
    DcBlocker dc;
    for (double& s : out) s = dc.Process(s);
    return out;
}

double Peak(const Audio& audio) {
    double peak = 0;
    for (const auto& ch : audio.channels) {
        for (double s : ch) peak = std::max(peak, std::abs(s));
    }
    return peak;
}

double FrameLevel(const Audio& audio, size_t n) {
    double level = 0;
    for (const auto& ch : audio.channels) level = std::max(level, std::abs(ch[n]));
    return level;
}

// One-shots start on their first audible sample (the game plays them the instant something
// happens) and end without a step.
void TrimEdges(Audio& audio, double peak, double fade_seconds) {
    // Edges are cut where all channels are below a thousandth of the peak (-60 dB), so the
    // channels stay aligned. In a silent clip the threshold is 0, no level is below it, and
    // nothing is cut.
    size_t frames = audio.Frames();
    size_t first = 0;
    while (first < frames && FrameLevel(audio, first) < 0.001 * peak) ++first;
    size_t last = frames;
    while (last > first && FrameLevel(audio, last - 1) < 0.001 * peak) --last;
    // The fade can't be longer than what is left. With fade = 4 the last four samples are scaled
    // by 0.75, 0.5, 0.25 and 0, so the clip ends on exact zero.
    const size_t fade = std::min<size_t>(static_cast<size_t>(fade_seconds * kRate), last - first);
    for (auto& ch : audio.channels) {
        ch = std::vector<double>(ch.begin() + static_cast<long>(first),
                                 ch.begin() + static_cast<long>(last));
        for (size_t i = 0; i < fade; ++i)
            ch[ch.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(fade);
    }
}

void Normalise(Audio& audio, double peak, double peak_db) {
    // Silence has no level to raise, and dividing by its peak would give infinity.
    if (peak <= 0) return;
    // A hair under the target so rounding to 16 bits cannot push past it.
    double gain = std::pow(10.0, peak_db / 20.0) * 0.999 / peak;
    for (auto& ch : audio.channels) {
        for (double& s : ch) s *= gain;
    }
}

}  // namespace

Audio RenderClip(const Clip& clip) {
    Audio audio;
    bool loop = clip.song && clip.song->loop;
    if (clip.song) {
        audio.channels = RenderSong(*clip.song, clip.channels);
    } else {
        audio.channels.push_back(RenderEffect(clip));
    }
    double peak = Peak(audio);
    double sum = 0;
    for (const auto& ch : audio.channels) {
        for (double v : ch) sum += v * v;
    }
    audio.raw_peak = peak;
    audio.raw_rms = std::sqrt(
        sum / std::max<double>(1.0, static_cast<double>(audio.Frames() * audio.channels.size())));
    // A loop keeps its exact length, since cutting or fading an edge would break the seam. For
    // other clips the peak is measured again, because the fade may have lowered the loudest
    // sample.
    if (!loop) {
        TrimEdges(audio, peak, clip.fade);
        peak = Peak(audio);
    }
    Normalise(audio, peak, clip.peak_db);
    return audio;
}

}  // namespace soundgen
