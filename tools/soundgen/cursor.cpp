/*
 * Turns the text of one recipe line into typed values. SplitWords cuts the line, and a Cursor then
 * walks those words from index 1, since index 0 holds the keyword. Number, Integer, RampOf and
 * Frequency take their words through Word and convert them with ParseValue or NoteFrequency.
 * Errors inside a Cursor go through Fail, which throws, so the code after a check counts on a
 * valid value. The Cursor keeps references to the words and the file name, so both must outlive
 * it. A caller reads its operands in order, then calls Finish to reject leftovers.
 */
#include "cursor.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <sstream>

namespace soundgen {

namespace {

// from_chars takes no leading '+', so it is removed first. The whole text must be consumed, which
// refuses '12abc', and the finite check refuses 'inf' and 'nan', which from_chars accepts.
bool ParseDouble(std::string_view s, double& out) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    auto [end, err] = std::from_chars(s.data(), s.data() + s.size(), out);
    return err == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

}  // namespace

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

// "0.25", "1/3", "12ms", "2.5k"; a trailing "x" (when allowed) makes the value relative.
bool ParseValue(std::string_view s, double& out, bool* relative) {
    if (relative) *relative = false;
    double scale = 1;
    // At most one suffix is removed, and the size checks leave at least one character before it.
    // Without `relative`, '2x' keeps its 'x' and fails in ParseDouble.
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
        // The suffix scales the whole quotient: '1/4ms' gives 0.25 * 0.001 = 0.00025.
        out = num / den * scale;
        return true;
    }
    if (!ParseDouble(s, out)) return false;
    out *= scale;
    return true;
}

std::string FormatNumber(double v) {
    std::ostringstream os;
    os << v;
    return os.str();
}

void Cursor::Fail(const std::string& message) const {
    throw ParseError(file_ + ":" + std::to_string(line_) + ": " + message);
}

bool Cursor::Accept(std::string_view word) {
    if (Done() || words_[pos_] != word) return false;
    ++pos_;
    return true;
}

void Cursor::Expect(std::string_view word) {
    if (!Accept(word)) Fail("'" + keyword() + "' expects '" + std::string(word) + "'" + Near());
}

std::string Cursor::Word(std::string_view what) {
    if (Done()) Fail("'" + keyword() + "' is missing its " + std::string(what));
    return words_[pos_++];
}

std::vector<Token> Cursor::Rest() {
    std::vector<Token> out;
    while (!Done()) out.push_back({words_[pos_++], line_});
    return out;
}

double Cursor::Number(std::string_view what, double lo, double hi) {
    std::string w = Word(what);
    double v = 0;
    if (!ParseValue(w, v, nullptr)) Fail("'" + w + "' is not a number (" + std::string(what) + ")");
    // The range applies after unit scaling, so '12ms' is checked as 0.012.
    CheckRange(what, v, lo, hi);
    return v;
}

int Cursor::Integer(std::string_view what, int lo, int hi) {
    double v = Number(what, lo, hi);
    // '2.5k' passes as 2500 while '2.5' fails.
    if (v != std::floor(v)) Fail(std::string(what) + " must be a whole number");
    return static_cast<int>(v);
}

Ramp Cursor::RampOf(std::string_view what, double lo, double hi, bool* relative, bool notes) {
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
        // Ramp::At divides by a segment's start value and raises the quotient to a power, so an
        // exponential ramp needs positive points. A start of 0 is let through when Constant()
        // holds.
        bool zero = !ramp.Constant() && ramp.from <= 0;
        for (const auto& seg : ramp.segments) zero = zero || seg.to <= 0;
        if (zero) Fail("an exponential ramp cannot pass through zero; add 'lin'");
    }
    return ramp;
}

double Cursor::Frequency(std::string_view what) {
    std::string w = Word(what);
    double f = 0;
    if (NoteFrequency(w, f)) return f;
    if (!ParseValue(w, f, nullptr) || f <= 0 || f > 20000) {
        Fail("'" + w + "' is neither a note name nor a frequency");
    }
    return f;
}

void Cursor::Finish() const {
    if (!Done()) Fail("unexpected '" + words_[pos_] + "' after '" + keyword() + "'");
}

void Cursor::CheckRange(std::string_view what, double v, double lo, double hi) const {
    if (v < lo || v > hi) {
        Fail(std::string(what) + " " + FormatNumber(v) + " is out of range [" + FormatNumber(lo) +
             ", " + FormatNumber(hi) + "]");
    }
}

std::string Cursor::Near() const {
    return Done() ? "" : ", not '" + words_[pos_] + "'";
}

// The first point decides whether the ramp is relative and later points must agree, so '2x -> 500
// in 1' fails. A relative value is range-checked as the bare multiple, 2 for '2x'.
double Cursor::RampPoint(std::string_view what, double lo, double hi, bool* relative, bool notes,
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

// Counts semitones from C, applies each sharp or flat, then adds the octave. 'Bb2' gives 11 - 1 =
// 10 and midi 12 * 3 + 10 = 46, so 440 * 2^(-23/12), about 116.5 Hz. `freq` is written only on
// success.
bool NoteFrequency(std::string_view name, double& freq) {
    static constexpr int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return false;
    int semis = kSemitone[name[0] - 'A'];
    size_t i = 1;
    for (; i < name.size() && (name[i] == '#' || name[i] == 'b'); ++i)
        semis += name[i] == '#' ? 1 : -1;
    int octave = 0;
    auto [end, err] = std::from_chars(name.data() + i, name.data() + name.size(), octave);
    // An octave is required, so 'C#' fails; it may be negative, so 'C-1' is midi 0.
    if (err != std::errc() || end != name.data() + name.size() || i == name.size() || octave < -1 ||
        octave > 9) {
        return false;
    }
    int midi = 12 * (octave + 1) + semis;
    freq = 440.0 * std::exp2((midi - 69) / 12.0);
    return true;
}

}  // namespace soundgen
