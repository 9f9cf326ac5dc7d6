#include "parser.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <sstream>

#include "dsp.h"
#include "voice.h"

namespace soundgen {

namespace {

struct Token {
    std::string text;
    int line = 0;
};

std::vector<std::string> SplitWords(std::string_view line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i == line.size() || line[i] == '#') break;  // '#' inside a word is a sharp
        size_t j = i;
        while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) ++j;
        words.emplace_back(line.substr(i, j - i));
        i = j;
    }
    return words;
}

bool ParseDouble(std::string_view s, double& out) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    auto [end, err] = std::from_chars(s.data(), s.data() + s.size(), out);
    return err == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

// "0.25", "1/3", "12ms", "2.5k"; a trailing "x" (when allowed) makes the value relative.
bool ParseValue(std::string_view s, double& out, bool* relative) {
    if (relative) *relative = false;
    double scale = 1;
    if (relative && s.size() > 1 && s.back() == 'x') {
        *relative = true;
        s.remove_suffix(1);
    } else if (s.size() > 2 && s.ends_with("ms")) {
        scale = 0.001;
        s.remove_suffix(2);
    } else if (s.size() > 1 && s.back() == 'k') {
        scale = 1000;
        s.remove_suffix(1);
    }
    if (size_t slash = s.find('/'); slash != std::string_view::npos) {
        double num = 0, den = 0;
        if (!ParseDouble(s.substr(0, slash), num) || !ParseDouble(s.substr(slash + 1), den) ||
            den == 0) {
            return false;
        }
        out = num / den * scale;
        return true;
    }
    if (!ParseDouble(s, out)) return false;
    out *= scale;
    return true;
}

std::string Str(double v) {
    std::ostringstream os;
    os << v;
    return os.str();
}

// The words of one line after its keyword, read left to right.
class Cursor {
  public:
    Cursor(const std::string& file, int line, const std::vector<std::string>& words)
        : file_(file), line_(line), words_(words) {}

    [[noreturn]] void Fail(const std::string& message) const {
        throw ParseError(file_ + ":" + std::to_string(line_) + ": " + message);
    }
    int line() const { return line_; }
    const std::string& keyword() const { return words_[0]; }
    bool Done() const { return pos_ >= words_.size(); }
    bool Accept(std::string_view word) {
        if (Done() || words_[pos_] != word) return false;
        ++pos_;
        return true;
    }
    void Expect(std::string_view word) {
        if (!Accept(word)) Fail("'" + keyword() + "' expects '" + std::string(word) + "'" + Near());
    }
    std::string Word(std::string_view what) {
        if (Done()) Fail("'" + keyword() + "' is missing its " + std::string(what));
        return words_[pos_++];
    }
    std::vector<Token> Rest() {
        std::vector<Token> out;
        while (!Done()) out.push_back({words_[pos_++], line_});
        return out;
    }
    double Number(std::string_view what, double lo, double hi) {
        std::string w = Word(what);
        double v = 0;
        if (!ParseValue(w, v, nullptr))
            Fail("'" + w + "' is not a number (" + std::string(what) + ")");
        CheckRange(what, v, lo, hi);
        return v;
    }
    int Integer(std::string_view what, int lo, int hi) {
        double v = Number(what, lo, hi);
        if (v != std::floor(v)) Fail(std::string(what) + " must be a whole number");
        return static_cast<int>(v);
    }
    // V [-> V in T]... [lin|exp]
    // Note names stand for their frequency where `notes` is set.
    Ramp RampOf(std::string_view what, double lo, double hi, bool* relative = nullptr,
                bool notes = false) {
        Ramp ramp;
        ramp.from = RampPoint(what, lo, hi, relative, notes, true);
        while (Accept("->")) {
            Ramp::Segment seg;
            seg.to = RampPoint(what, lo, hi, relative, notes, false);
            Expect("in");
            seg.seconds = Number("ramp time", 0, 60);
            ramp.segments.push_back(seg);
        }
        if (Accept("lin")) {
            ramp.exponential = false;
        } else {
            Accept("exp");
            bool zero = !ramp.Constant() && ramp.from <= 0;
            for (const auto& seg : ramp.segments) zero = zero || seg.to <= 0;
            if (zero) Fail("an exponential ramp cannot pass through zero; add 'lin'");
        }
        return ramp;
    }
    void Finish() const {
        if (!Done()) Fail("unexpected '" + words_[pos_] + "' after '" + keyword() + "'");
    }
    void CheckRange(std::string_view what, double v, double lo, double hi) const {
        if (v < lo || v > hi) {
            Fail(std::string(what) + " " + Str(v) + " is out of range [" + Str(lo) + ", " +
                 Str(hi) + "]");
        }
    }

  private:
    std::string Near() const { return Done() ? "" : ", not '" + words_[pos_] + "'"; }
    double RampPoint(std::string_view what, double lo, double hi, bool* relative, bool notes,
                     bool first) {
        std::string w = Word(what);
        double v = 0;
        bool rel = false;
        if (!ParseValue(w, v, relative != nullptr ? &rel : nullptr) &&
            !(notes && NoteFrequency(w, v))) {
            Fail("'" + w + "' is not a number (" + std::string(what) + ")");
        }
        if (relative) {
            if (first) {
                *relative = rel;
            } else if (rel != *relative) {
                Fail("a ramp mixes relative ('x') and absolute values");
            }
        }
        CheckRange(what, v, lo, hi);
        return v;
    }

    const std::string& file_;
    int line_;
    const std::vector<std::string>& words_;
    size_t pos_ = 1;
};

double FrequencyOf(Cursor& c, std::string_view what) {
    std::string w = c.Word(what);
    double f = 0;
    if (NoteFrequency(w, f)) return f;
    if (!ParseValue(w, f, nullptr) || f <= 0 || f > 20000) {
        c.Fail("'" + w + "' is neither a note name nor a frequency");
    }
    return f;
}

bool ParseLayerLine(Cursor& c, Layer& layer) {
    const std::string& kw = c.keyword();
    if (kw == "wave") {
        static const std::map<std::string, Wave> kWaves{
            {"sine", Wave::Sine}, {"triangle", Wave::Triangle}, {"square", Wave::Square},
            {"saw", Wave::Saw},   {"pulse", Wave::Pulse},       {"noise", Wave::Noise},
            {"dust", Wave::Dust}, {"partials", Wave::Partials}};
        std::string name = c.Word("wave name");
        auto it = kWaves.find(name);
        if (it == kWaves.end()) {
            c.Fail("unknown wave '" + name +
                   "' (sine, triangle, square, saw, pulse, noise, dust, partials)");
        }
        layer.wave = it->second;
        if (c.Accept("duty")) layer.duty = c.Number("duty", 0.01, 0.99);
    } else if (kw == "freq" || kw == "ratio") {
        layer.has_pitch = true;
        layer.relative_pitch = kw == "ratio";
        layer.pitch = kw == "freq" ? c.RampOf("frequency", 0.1, 20000, nullptr, true)
                                   : c.RampOf("ratio", 0.001, 64);
    } else if (kw == "detune") {
        layer.detune_cents = c.Number("cents", -2400, 2400);
    } else if (kw == "vibrato") {
        layer.vibrato_rate = c.Number("vibrato rate", 0, 50);
        layer.vibrato_cents = c.Number("vibrato depth in cents", 0, 1200);
        if (c.Accept("delay")) layer.vibrato_delay = c.Number("vibrato delay", 0, 10);
    } else if (kw == "fm" || kw == "ring") {
        bool fm = kw == "fm";
        double ratio = 0, freq = 0;
        if (c.Accept("ratio")) {
            ratio = c.Number("modulator ratio", 0.001, 64);
        } else if (c.Accept("freq")) {
            freq = c.Number("modulator frequency", 0.1, 20000);
        } else {
            c.Fail("'" + kw + "' expects 'ratio R' or 'freq HZ'");
        }
        if (fm) {
            layer.fm = true;
            layer.fm_ratio = ratio;
            layer.fm_freq = freq;
            c.Expect("index");
            layer.fm_index = c.RampOf("fm index", 0, 100);
        } else {
            layer.ring = true;
            layer.ring_ratio = ratio;
            layer.ring_freq = freq;
        }
    } else if (kw == "am") {
        c.Expect("rate");
        layer.am_rate = c.RampOf("am rate", 0.01, 5000);
        c.Expect("depth");
        layer.am_depth = c.Number("am depth", 0, 1);
    } else if (kw == "flicker") {
        c.Expect("rate");
        layer.flicker_rate = c.Number("flicker rate", 0.1, 5000);
        c.Expect("depth");
        layer.flicker_depth = c.Number("flicker depth", 0, 1);
    } else if (kw == "density") {
        layer.density = c.RampOf("density", 0.1, kRate);
    } else if (kw == "partial") {
        Partial p;
        p.ratio = c.Number("partial ratio", 0.01, 100);
        p.amp = c.Number("partial amplitude", 0, 10);
        p.t60 = c.Number("partial decay time", 0.001, 30);
        layer.partials.push_back(p);
    } else if (kw == "filter") {
        static const std::map<std::string, FilterMode> kModes{{"lowpass", FilterMode::Lowpass},
                                                              {"highpass", FilterMode::Highpass},
                                                              {"bandpass", FilterMode::Bandpass},
                                                              {"notch", FilterMode::Notch}};
        std::string name = c.Word("filter type");
        auto it = kModes.find(name);
        if (it == kModes.end())
            c.Fail("unknown filter '" + name + "' (lowpass, highpass, bandpass, notch)");
        Filter filter;
        filter.mode = it->second;
        filter.cutoff = c.RampOf("cutoff", 0.01, 22050, &filter.relative);
        if (c.Accept("q")) filter.q = c.Number("q", 0.1, 200);
        layer.filters.push_back(filter);
    } else if (kw == "env") {
        if (c.Done()) c.Fail("'env' needs attack, hold, decay, sustain, gate or release values");
        while (!c.Done()) {
            std::string key = c.Word("envelope stage");
            Envelope& e = layer.env;
            if (key == "attack")
                e.attack = c.Number("attack", 0, 30);
            else if (key == "hold")
                e.hold = c.Number("hold", 0, 30);
            else if (key == "decay")
                e.decay = c.Number("decay", 0, 30);
            else if (key == "sustain")
                e.sustain = c.Number("sustain", 0, 1);
            else if (key == "release")
                e.release = c.Number("release", 0, 30);
            else if (key == "gate")
                layer.gate = c.Number("gate time", 0, 600);
            else
                c.Fail("unknown envelope stage '" + key +
                       "' (attack, hold, decay, sustain, gate, release)");
        }
    } else if (kw == "level") {
        layer.level = c.RampOf("level", 0, 10);
    } else if (kw == "drive") {
        layer.drive = c.Number("drive", 0, 100);
    } else if (kw == "gain") {
        layer.gain = c.Number("gain", 0, 100);
    } else if (kw == "start") {
        layer.start = c.Number("start time", 0, 60);
    } else if (kw == "gate") {
        layer.gate = c.Number("gate time", 0, 600);
    } else if (kw == "seed") {
        layer.seed = static_cast<uint64_t>(c.Integer("seed", 0, 1000000000));
    } else {
        return false;
    }
    c.Finish();
    return true;
}

class Parser {
  public:
    explicit Parser(std::string file) : file_(std::move(file)) {}

    std::vector<Clip> Run(std::string_view text) {
        int number = 0;
        size_t start = 0;
        while (start <= text.size()) {
            size_t nl = text.find('\n', start);
            if (nl == std::string_view::npos) nl = text.size();
            ++number;
            std::vector<std::string> words = SplitWords(text.substr(start, nl - start));
            if (!words.empty()) {
                Cursor c(file_, number, words);
                Line(c);
            }
            start = nl + 1;
        }
        if (block_ != Block::None) {
            Fail(block_line_, "'" + block_word_ + "' has no 'end'");
        }
        ResolvePatches();
        return std::move(clips_);
    }

  private:
    enum class Block { None, Clip, Patch, Song };

    // Per-track reading state: notes continue where the previous line stopped.
    struct TrackState {
        double position = 0;
        double last_beats = 1;
        double transpose = 0;
        double step = 0.25;
        double hit = 261.63;
    };

    [[noreturn]] void Fail(int line, const std::string& message) const {
        throw ParseError(file_ + ":" + std::to_string(line) + ": " + message);
    }

    void Line(Cursor& c) {
        switch (block_) {
            case Block::None:
                return Open(c);
            case Block::Clip:
            case Block::Patch:
                return VoiceLine(c);
            case Block::Song:
                return SongLine(c);
        }
    }

    void Open(Cursor& c) {
        const std::string& kw = c.keyword();
        if (kw != "clip" && kw != "patch" && kw != "song") {
            c.Fail("expected 'clip', 'patch' or 'song', not '" + kw + "'");
        }
        std::string name = c.Word("name");
        c.Finish();
        block_line_ = c.line();
        block_word_ = kw + " " + name;
        in_layer_ = false;
        if (kw == "patch") {
            if (patches_.count(name)) c.Fail("patch '" + name + "' is defined twice");
            block_ = Block::Patch;
            patch_ = Voice{name, c.line(), {}};
            return;
        }
        for (const Clip& other : clips_) {
            if (other.name == name) {
                c.Fail("clip '" + name + "' is already defined on line " +
                       std::to_string(other.line));
            }
        }
        clip_ = Clip{};
        clip_.name = name;
        clip_.file = file_;
        clip_.line = c.line();
        if (kw == "clip") {
            block_ = Block::Clip;
        } else {
            block_ = Block::Song;
            clip_.song.emplace();
            phrases_.clear();
        }
    }

    Voice& CurrentVoice() { return block_ == Block::Patch ? patch_ : clip_.voice; }

    void VoiceLine(Cursor& c) {
        const std::string& kw = c.keyword();
        Voice& voice = CurrentVoice();
        if (kw == "end") {
            c.Finish();
            return CloseVoice();
        }
        if (kw == "layer") {
            c.Finish();
            Layer layer;
            layer.line = c.line();
            layer.seed =
                Hash(voice.name.empty() ? clip_.name : voice.name, voice.layers.size() + 1);
            voice.layers.push_back(layer);
            in_layer_ = true;
            return;
        }
        if (block_ == Block::Clip && ClipLine(c)) return;
        if (in_layer_) {
            if (ParseLayerLine(c, voice.layers.back())) return;
        } else {
            Layer probe;
            if (ParseLayerLine(c, probe)) c.Fail("'" + kw + "' belongs inside a 'layer'");
        }
        c.Fail("unknown keyword '" + kw + "' in " + block_word_);
    }

    bool ClipLine(Cursor& c) {
        const std::string& kw = c.keyword();
        if (kw == "length") {
            clip_.length = c.Number("length", 0.001, 120);
        } else if (kw == "fade") {
            clip_.fade = c.Number("fade-out time", 0, 10);
        } else if (kw == "peak") {
            clip_.peak_db = c.Number("peak in dBFS", -40, -1);
        } else if (kw == "note") {
            clip_.base_freq = FrequencyOf(c, "note");
        } else if (kw == "reverb") {
            c.Expect("size");
            clip_.fx.reverb_size = c.Number("reverb size", 0, 1);
            if (c.Accept("damp")) clip_.fx.reverb_damp = c.Number("reverb damping", 0, 1);
            c.Expect("mix");
            clip_.fx.reverb_mix = c.Number("reverb mix", 0, 4);
        } else if (kw == "delay") {
            c.Expect("time");
            clip_.fx.delay_time = c.Number("delay time", 0.001, 5);
            c.Expect("feedback");
            clip_.fx.delay_feedback = c.Number("delay feedback", 0, 0.95);
            c.Expect("mix");
            clip_.fx.delay_mix = c.Number("delay mix", 0, 4);
        } else {
            return false;
        }
        c.Finish();
        return true;
    }

    void CheckLayer(const Layer& layer, bool instrument) {
        bool oscillator = layer.wave != Wave::Noise && layer.wave != Wave::Dust;
        if (oscillator && !layer.has_pitch) {
            Fail(layer.line, "layer needs 'freq' (or 'ratio' and the clip's 'note')");
        }
        if (!instrument && layer.relative_pitch && clip_.base_freq <= 0) {
            Fail(layer.line, "'ratio' needs the clip's 'note'");
        }
        if (layer.wave == Wave::Partials && layer.partials.empty()) {
            Fail(layer.line, "'wave partials' needs at least one 'partial' line");
        }
        if (layer.wave != Wave::Partials && !layer.partials.empty()) {
            Fail(layer.line, "'partial' lines need 'wave partials'");
        }
        if (layer.wave == Wave::Dust && layer.density.from <= 0) {
            Fail(layer.line, "'wave dust' needs a 'density' (impulses per second)");
        }
        if (!instrument && clip_.length <= 0 && LayerEnd(layer, kForever) == kForever) {
            Fail(layer.line,
                 "layer never ends: give it 'gate' or 'sustain 0', or the clip a 'length'");
        }
    }

    void CloseVoice() {
        Voice& voice = CurrentVoice();
        if (voice.layers.empty()) Fail(block_line_, block_word_ + " has no layers");
        bool instrument = block_ == Block::Patch;
        for (Layer& layer : voice.layers) {
            if (instrument && !layer.has_pitch) {
                layer.has_pitch = true;  // a patch plays its notes unless told otherwise
                layer.relative_pitch = true;
                layer.pitch.from = 1;
            }
            CheckLayer(layer, instrument);
        }
        if (instrument) {
            patches_[patch_.name] = patch_;
        } else {
            clips_.push_back(std::move(clip_));
        }
        block_ = Block::None;
    }

    // --- songs ---

    void SongLine(Cursor& c) {
        const std::string& kw = c.keyword();
        Song& song = *clip_.song;
        if (kw == "end") {
            c.Finish();
            return CloseSong();
        }
        if (kw == "track") {
            Track track;
            track.name = c.Word("track name");
            track.line = c.line();
            c.Finish();
            for (const Track& other : song.tracks) {
                if (other.name == track.name) c.Fail("track '" + track.name + "' is defined twice");
            }
            song.tracks.push_back(track);
            state_ = TrackState{};
            return;
        }
        if (SongSetting(c, song)) return;
        if (TrackLine(c, song)) return;
        c.Fail("unknown keyword '" + kw + "' in " + block_word_);
    }

    bool SongSetting(Cursor& c, Song& song) {
        const std::string& kw = c.keyword();
        if (kw == "tempo") {
            song.tempo = c.Number("tempo", 20, 400);
        } else if (kw == "meter") {
            if (!song.tracks.empty()) c.Fail("'meter' must come before the first track");
            song.meter = c.Integer("beats per bar", 1, 32);
        } else if (kw == "bars") {
            song.bars = c.Integer("bars", 1, 1000);
        } else if (kw == "loop") {
            std::string v = c.Word("yes or no");
            if (v != "yes" && v != "no") c.Fail("'loop' expects yes or no");
            song.loop = v == "yes";
        } else if (kw == "swing") {
            song.swing = c.Number("swing", 0, 0.9);
            if (c.Accept("unit")) song.swing_unit = c.Number("swing unit in beats", 0.01, 4);
        } else if (kw == "peak") {
            clip_.peak_db = c.Number("peak in dBFS", -40, -1);
        } else if (kw == "channels") {
            clip_.channels = c.Integer("channels", 1, 2);
        } else if (kw == "reverb") {
            c.Expect("size");
            song.reverb_size = c.Number("reverb size", 0, 1);
            if (c.Accept("damp")) song.reverb_damp = c.Number("reverb damping", 0, 1);
        } else if (kw == "delay") {
            c.Expect("time");
            song.delay_beats = c.Number("delay time in beats", 0.01, 16);
            c.Expect("feedback");
            song.delay_feedback = c.Number("delay feedback", 0, 0.95);
        } else if (kw == "phrase") {
            std::string name = c.Word("phrase name");
            std::vector<Token> words = c.Rest();
            auto& phrase = phrases_[name];
            phrase.insert(phrase.end(), words.begin(), words.end());
            return true;
        } else {
            return false;
        }
        c.Finish();
        return true;
    }

    bool TrackLine(Cursor& c, Song& song) {
        const std::string& kw = c.keyword();
        static const char* const kTrackWords[] = {"patch", "gain", "pan", "legato", "transpose",
                                                  "send",  "step", "hit", "notes",  "grid"};
        bool known = false;
        for (const char* w : kTrackWords) known = known || kw == w;
        if (!known) return false;
        if (song.tracks.empty()) c.Fail("'" + kw + "' belongs inside a 'track'");
        Track& track = song.tracks.back();
        if (kw == "patch") {
            track.patch_name = c.Word("patch name");
            track.patch_line = c.line();
        } else if (kw == "gain") {
            track.gain = c.Number("gain", 0, 100);
        } else if (kw == "pan") {
            track.pan = c.Number("pan", -1, 1);
        } else if (kw == "legato") {
            track.legato = c.Number("legato", 0.01, 8);
        } else if (kw == "transpose") {
            state_.transpose = c.Integer("semitones", -48, 48);
        } else if (kw == "send") {
            if (c.Done()) c.Fail("'send' expects 'reverb R' and/or 'delay D'");
            while (!c.Done()) {
                if (c.Accept("reverb"))
                    track.reverb_send = c.Number("reverb send", 0, 4);
                else if (c.Accept("delay"))
                    track.delay_send = c.Number("delay send", 0, 4);
                else
                    c.Fail("'send' expects 'reverb R' and/or 'delay D'");
            }
        } else if (kw == "step") {
            state_.step = c.Number("step in beats", 0.01, 16);
        } else if (kw == "hit") {
            state_.hit = FrequencyOf(c, "hit pitch");
        } else {
            Sequence(c.Rest(), kw == "grid", track, song, 0);
        }
        c.Finish();
        return true;
    }

    // Splits "[C4" and "G4]x2" so brackets may touch the notes they enclose.
    static std::vector<Token> SplitBrackets(const std::vector<Token>& in) {
        std::vector<Token> out;
        for (const Token& t : in) {
            std::string s = t.text;
            while (s.size() > 1 && s.front() == '[') {
                out.push_back({"[", t.line});
                s.erase(0, 1);
            }
            size_t close = s.find(']');
            if (close != std::string::npos && close > 0) {
                out.push_back({s.substr(0, close), t.line});
                s.erase(0, close);
            }
            out.push_back({s, t.line});
        }
        return out;
    }

    void Sequence(const std::vector<Token>& raw, bool grid, Track& track, const Song& song,
                  int depth) {
        if (depth > 16)
            Fail(raw.empty() ? 0 : raw[0].line, "phrases nest too deep (one uses itself?)");
        std::vector<Token> tokens = SplitBrackets(raw);
        for (size_t i = 0; i < tokens.size(); ++i) {
            const Token& t = tokens[i];
            if (t.text == "|") {
                double into = std::fmod(state_.position, song.meter);
                if (std::min(into, song.meter - into) > 1e-6) {
                    Fail(t.line,
                         "bar check failed: " + Str(into) + " beats into bar " +
                             std::to_string(static_cast<int>(state_.position / song.meter) + 1));
                }
            } else if (t.text == "[") {
                int nesting = 1;
                size_t j = i + 1;
                for (; j < tokens.size(); ++j) {
                    if (tokens[j].text == "[") ++nesting;
                    if (tokens[j].text.front() == ']' && --nesting == 0) break;
                }
                if (j == tokens.size()) Fail(t.line, "'[' is not closed on its line");
                int times = 1;
                std::string_view close = tokens[j].text;
                if (close.size() > 1) {
                    double v = 0;
                    if (close[1] != 'x' || !ParseValue(close.substr(2), v, nullptr) || v < 1 ||
                        v != std::floor(v) || v > 1000) {
                        Fail(tokens[j].line, "expected ']' or ']xN', not '" + tokens[j].text + "'");
                    }
                    times = static_cast<int>(v);
                }
                std::vector<Token> inner(tokens.begin() + static_cast<long>(i) + 1,
                                         tokens.begin() + static_cast<long>(j));
                for (int k = 0; k < times; ++k) Sequence(inner, grid, track, song, depth + 1);
                i = j;
            } else if (t.text.front() == ']') {
                Fail(t.line, "']' without '['");
            } else if (t.text.front() == '$') {
                auto it = phrases_.find(t.text.substr(1));
                if (it == phrases_.end()) Fail(t.line, "unknown phrase '" + t.text.substr(1) + "'");
                Sequence(it->second, grid, track, song, depth + 1);
            } else if (grid) {
                GridStep(t, track);
            } else {
                Note(t, track);
            }
        }
    }

    void GridStep(const Token& t, Track& track) {
        for (char ch : t.text) {
            double velocity = 0;
            switch (ch) {
                case '.':
                    break;
                case 'o':
                    velocity = 0.45;
                    break;
                case 'x':
                    velocity = 0.75;
                    break;
                case 'X':
                    velocity = 1.0;
                    break;
                default:
                    Fail(t.line, std::string("grid step '") + ch +
                                     "' is not one of . o x X (rest, soft, normal, accent)");
            }
            if (velocity > 0) {
                track.events.push_back(
                    {t.line, state_.position, state_.step, {state_.hit}, velocity});
            }
            state_.position += state_.step;
        }
    }

    // PITCH[+PITCH...][:BEATS][@VELOCITY], or r[:BEATS] for a rest.
    void Note(const Token& t, Track& track) {
        std::string_view s = t.text;
        double velocity = 0.8;
        if (size_t at = s.find('@'); at != std::string_view::npos) {
            if (!ParseValue(s.substr(at + 1), velocity, nullptr) || velocity < 0 || velocity > 2) {
                Fail(t.line, "bad velocity in '" + t.text + "'");
            }
            s = s.substr(0, at);
        }
        if (size_t colon = s.find(':'); colon != std::string_view::npos) {
            double beats = 0;
            if (!ParseValue(s.substr(colon + 1), beats, nullptr) || beats <= 0 || beats > 256) {
                Fail(t.line, "bad length in '" + t.text + "'");
            }
            state_.last_beats = beats;
            s = s.substr(0, colon);
        }
        NoteEvent ev{t.line, state_.position, state_.last_beats, {}, velocity};
        state_.position += state_.last_beats;
        if (s == "r") return;
        while (!s.empty()) {
            size_t plus = s.find('+');
            std::string_view name = s.substr(0, plus);
            double f = 0;
            if (!NoteFrequency(name, f)) {
                Fail(t.line,
                     "'" + std::string(name) + "' is not a note (like C4, F#3, Bb5) or 'r'");
            }
            ev.freqs.push_back(f * std::exp2(state_.transpose / 12.0));
            s = plus == std::string_view::npos ? std::string_view{} : s.substr(plus + 1);
        }
        track.events.push_back(ev);
    }

    void CloseSong() {
        Song& song = *clip_.song;
        if (song.tracks.empty()) Fail(block_line_, block_word_ + " has no tracks");
        if (song.loop && song.bars <= 0) Fail(block_line_, "a looping song needs 'bars'");
        for (const Track& track : song.tracks) {
            if (track.patch_name.empty())
                Fail(track.line, "track '" + track.name + "' has no 'patch'");
            if (!song.loop) continue;
            for (const NoteEvent& ev : track.events) {
                if (ev.beat + ev.beats > song.Beats() + 1e-6) {
                    Fail(ev.line, "track '" + track.name + "' runs past the loop's " +
                                      std::to_string(song.bars) + " bars");
                }
            }
        }
        clips_.push_back(std::move(clip_));
        block_ = Block::None;
    }

    // Patches may be defined after the songs that use them.
    void ResolvePatches() {
        for (Clip& clip : clips_) {
            if (!clip.song) continue;
            for (Track& track : clip.song->tracks) {
                auto it = patches_.find(track.patch_name);
                if (it == patches_.end())
                    Fail(track.patch_line, "unknown patch '" + track.patch_name + "'");
                track.patch = it->second;
            }
        }
    }

    std::string file_;
    std::vector<Clip> clips_;
    std::map<std::string, Voice> patches_;
    std::map<std::string, std::vector<Token>> phrases_;
    Block block_ = Block::None;
    int block_line_ = 0;
    std::string block_word_;
    Clip clip_;
    Voice patch_;
    bool in_layer_ = false;
    TrackState state_;
};

}  // namespace

bool NoteFrequency(std::string_view name, double& freq) {
    static constexpr int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return false;
    int semis = kSemitone[name[0] - 'A'];
    size_t i = 1;
    for (; i < name.size() && (name[i] == '#' || name[i] == 'b'); ++i)
        semis += name[i] == '#' ? 1 : -1;
    int octave = 0;
    auto [end, err] = std::from_chars(name.data() + i, name.data() + name.size(), octave);
    if (err != std::errc() || end != name.data() + name.size() || i == name.size() || octave < -1 ||
        octave > 9) {
        return false;
    }
    int midi = 12 * (octave + 1) + semis;
    freq = 440.0 * std::exp2((midi - 69) / 12.0);
    return true;
}

std::vector<Clip> ParseRecipe(const std::string& file, std::string_view text) {
    return Parser(file).Run(text);
}

}  // namespace soundgen
