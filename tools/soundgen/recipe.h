#pragma once
// What a recipe file describes, after parsing: clips (one-shot effects or songs) built from
// layers. The renderer reads these structures and never looks at text again.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace soundgen {

inline constexpr double kForever = std::numeric_limits<double>::infinity();

// A value that moves from `from` through each segment's target in turn. Exponential ramps
// glide evenly in log space, which is how pitch and cutoff sweeps are heard.
struct Ramp {
    struct Segment {
        double to = 0;
        double seconds = 0;
    };
    double from = 0;
    std::vector<Segment> segments;
    bool exponential = true;

    double At(double t) const;
    bool Constant() const { return segments.empty(); }
};

enum class Wave { Sine, Triangle, Square, Saw, Pulse, Noise, Dust, Partials };

// One mode of a struck object: a sine at ratio × base frequency fading by 60 dB in t60 s.
struct Partial {
    double ratio = 1;
    double amp = 1;
    double t60 = 1;
};

enum class FilterMode { Lowpass, Highpass, Bandpass, Notch };

struct Filter {
    FilterMode mode = FilterMode::Lowpass;
    Ramp cutoff;
    bool relative = false;  // cutoff is a multiple of the note's frequency
    double q = 0.707;
};

struct Envelope {
    double attack = 0.002;
    double hold = 0;
    double decay = 0.2;
    double sustain = 0;
    double release = 0.05;
};

struct Layer {
    int line = 0;
    Wave wave = Wave::Sine;
    double duty = 0.5;

    bool has_pitch = false;
    bool relative_pitch = false;  // pitch is a ratio of the note, not Hz
    Ramp pitch;
    double detune_cents = 0;
    double vibrato_rate = 0, vibrato_cents = 0, vibrato_delay = 0;

    bool fm = false;
    double fm_ratio = 0, fm_freq = 0;  // one of the two is set
    Ramp fm_index;

    bool ring = false;
    double ring_ratio = 0, ring_freq = 0;

    Ramp am_rate;
    double am_depth = 0;
    double flicker_rate = 0, flicker_depth = 0;

    Ramp density;  // impulses per second, for dust
    std::vector<Partial> partials;
    std::vector<Filter> filters;
    Envelope env;
    Ramp level{1, {}, false};  // extra gain contour on top of the envelope, for long fades

    double drive = 0;
    double gain = 1;
    double start = 0;
    double gate = kForever;  // when the envelope releases; notes set their own
    uint64_t seed = 0;
};

struct Voice {
    std::string name;
    int line = 0;
    std::vector<Layer> layers;
};

struct NoteEvent {
    int line = 0;
    double beat = 0;
    double beats = 1;
    std::vector<double> freqs;
    double velocity = 1;
};

struct Track {
    std::string name;
    int line = 0;
    std::string patch_name;
    int patch_line = 0;
    Voice patch;
    double gain = 1;
    double pan = 0;
    double legato = 0.9;  // share of a note's length before its release starts
    double reverb_send = 0;
    double delay_send = 0;
    std::vector<NoteEvent> events;
};

struct Song {
    double tempo = 120;
    int meter = 4;
    int bars = 0;
    bool loop = true;
    double swing = 0;
    double swing_unit = 0.5;  // beats
    double reverb_size = 0.5, reverb_damp = 0.5;
    double delay_beats = 0, delay_feedback = 0;
    std::vector<Track> tracks;

    double Beats() const { return static_cast<double>(bars) * meter; }
};

struct Effects {
    double reverb_size = 0, reverb_damp = 0.5, reverb_mix = 0;
    double delay_time = 0, delay_feedback = 0, delay_mix = 0;
};

struct Clip {
    std::string name;
    std::string file;
    int line = 0;
    int channels = 1;
    double peak_db = -1;
    double length = 0;    // 0: as long as the layers and effects ring
    double fade = 0.008;  // fade-out at the very end, longer for clips cut short by `length`
    double base_freq = 0;
    Effects fx;
    Voice voice;
    std::optional<Song> song;
};

}  // namespace soundgen
