/*
 * Reads the lines inside a track and turns its note text into timed events. Line stores a setting
 * or hands the words to Sequence, which checks bar lines, repeats bracketed groups and expands
 * phrases by calling itself, and passes what remains to GridStep or Note. Those two add the events
 * and move position_, the beat where the next one starts, so events come out in playing order. The
 * position, step, hit pitch, transpose and last note length carry over from one line to the next.
 */
#include "track_lines.h"

#include <cmath>

namespace soundgen {

bool TrackReader::IsTrackKeyword(std::string_view keyword) {
    // Has to match the branches in Line: a word listed here without a branch of its own would be
    // read there as a line of notes.
    static constexpr std::string_view kWords[] = {"patch", "gain", "pan", "legato", "transpose",
                                                  "send",  "step", "hit", "notes",  "grid"};
    for (std::string_view w : kWords) {
        if (keyword == w) return true;
    }
    return false;
}

// Reports a token's own line, which for a token from a phrase can differ from the line being read.
void TrackReader::Fail(int line, const std::string& message) const {
    throw ParseError(file_ + ":" + std::to_string(line) + ": " + message);
}

// Patch, gain, pan, legato and sends hold for the whole track, and the last value wins. Transpose,
// step and hit affect only the notes read after them, because events are built as their line is
// read.
void TrackReader::Line(Cursor& c) {
    const std::string& kw = c.keyword();
    Track& track = track_;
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
        transpose_ = c.Integer("semitones", -48, 48);
    } else if (kw == "send") {
        // Without this check an empty 'send' would skip the loop below and pass unnoticed.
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
        step_ = c.Number("step in beats", 0.01, 16);
    } else if (kw == "hit") {
        hit_ = c.Frequency("hit pitch");
    } else {
        // Reached for 'notes' and 'grid', the two listed keywords without a branch above.
        Sequence(c.Rest(), kw == "grid", 0);
    }
    c.Finish();
}

namespace {

// Splits "[C4" and "G4]x2" so brackets may touch the notes they enclose.
std::vector<Token> SplitBrackets(const std::vector<Token>& in) {
    std::vector<Token> out;
    for (const Token& t : in) {
        std::string s = t.text;
        // A lone "[" is already a token, so the loop stops at one character. "[[C4" becomes "[",
        // "[", "C4".
        while (s.size() > 1 && s.front() == '[') {
            out.push_back({"[", t.line});
            s.erase(0, 1);
        }
        size_t close = s.find(']');
        // The closing bracket keeps its repeat count: "G4]x2" becomes "G4" and "]x2". A token that
        // already starts with ']' passes unchanged, so splitting the same tokens again in a nested
        // call does no harm.
        if (close != std::string::npos && close > 0) {
            out.push_back({s.substr(0, close), t.line});
            s.erase(0, close);
        }
        out.push_back({s, t.line});
    }
    return out;
}

}  // namespace

// Brackets and phrases both add to depth. The limit stops a phrase that contains itself, directly
// or through another, which would otherwise recurse without end.
void TrackReader::Sequence(const std::vector<Token>& raw, bool grid, int depth) {
    if (depth > 16) Fail(raw.empty() ? 0 : raw[0].line, "phrases nest too deep (one uses itself?)");
    std::vector<Token> tokens = SplitBrackets(raw);
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.text == "|") {
            double into = std::fmod(position_, meter_);
            // Distance to the nearest bar line on either side, because rounding can leave
            // position_ slightly before or after it. With a meter of 4, position 5.5 is 1.5 beats
            // into bar 2 and fails, while 7.9999999 passes.
            if (std::min(into, meter_ - into) > 1e-6) {
                Fail(t.line, "bar check failed: " + FormatNumber(into) + " beats into bar " +
                                 std::to_string(static_cast<int>(position_ / meter_) + 1));
            }
        } else if (t.text == "[") {
            int nesting = 1;
            size_t j = i + 1;
            // Counts inner brackets so that the group ends at its own ']', not at the first one
            // found.
            for (; j < tokens.size(); ++j) {
                if (tokens[j].text == "[") ++nesting;
                if (tokens[j].text.front() == ']' && --nesting == 0) break;
            }
            if (j == tokens.size()) Fail(t.line, "'[' is not closed on its line");
            int times = 1;
            std::string_view close = tokens[j].text;
            // The count must be a whole number from 1 to 1000; a plain ']' plays the group once.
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
            // "[C4 G4]x2" plays C4 G4 C4 G4. Each pass starts where the previous one ended, as
            // position_ keeps moving, so bar checks inside the group are tested on every pass.
            for (int k = 0; k < times; ++k) Sequence(inner, grid, depth + 1);
            // Jumps to the closing token; the loop's own increment then steps past it.
            i = j;
        } else if (t.text.front() == ']') {
            Fail(t.line, "']' without '['");
        } else if (t.text.front() == '$') {
            auto it = phrases_.find(t.text.substr(1));
            if (it == phrases_.end()) Fail(t.line, "unknown phrase '" + t.text.substr(1) + "'");
            Sequence(it->second, grid, depth + 1);
        } else if (grid) {
            GridStep(t);
        } else {
            Note(t);
        }
    }
}

// Each character takes one step. With a step of 0.25, "X.x." adds events at beats 0 and 0.5 with
// velocities 1.0 and 0.75 and moves on by one beat. The hit pitch is used as it is, without
// transpose.
void TrackReader::GridStep(const Token& t) {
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
                Fail(t.line, std::string("grid step_ '") + ch +
                                 "' is not one of . o x X (rest, soft, normal, accent)");
        }
        // A rest leaves velocity at 0: no event, but the position below still advances.
        if (velocity > 0) {
            track_.events.push_back({t.line, position_, step_, {hit_}, velocity});
        }
        position_ += step_;
    }
}

// PITCH[+PITCH...][:BEATS][@VELOCITY], or r[:BEATS] for a rest.
void TrackReader::Note(const Token& t) {
    std::string_view s = t.text;
    // Applies to each note that names no velocity. Unlike the length, it does not carry over from
    // the note before.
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
        // The length is remembered: "C4:2 D4 E4:1" lasts 2, 2 and 1 beats. A rest's length carries
        // over in the same way.
        last_beats_ = beats;
        s = s.substr(0, colon);
    }
    NoteEvent ev{t.line, position_, last_beats_, {}, velocity};
    // Moves on before the rest check, so that a rest takes up its time too.
    position_ += last_beats_;
    if (s == "r") return;
    while (!s.empty()) {
        size_t plus = s.find('+');
        std::string_view name = s.substr(0, plus);
        double f = 0;
        if (!NoteFrequency(name, f)) {
            Fail(t.line, "'" + std::string(name) + "' is not a note (like C4, F#3, Bb5) or 'r'");
        }
        // Twelve semitones double the frequency: transpose 12 gives a factor of 2, and -12 gives
        // 0.5.
        ev.freqs.push_back(f * std::exp2(transpose_ / 12.0));
        s = plus == std::string_view::npos ? std::string_view{} : s.substr(plus + 1);
    }
    track_.events.push_back(ev);
}

}  // namespace soundgen
