#pragma once
// Reading recipe text one line at a time: words, numbers with units, ramps and note names.
#include <string>
#include <string_view>
#include <vector>

#include "parser.h"
#include "recipe.h"

namespace soundgen {

struct Token {
    std::string text;
    int line = 0;
};

// Splits a line into words; a '#' that starts a word begins a comment.
std::vector<std::string> SplitWords(std::string_view line);

// "0.25", "1/3", "12ms", "2.5k"; with `relative` given, a trailing "x" marks a multiple of the
// note's frequency.
bool ParseValue(std::string_view s, double& out, bool* relative);

std::string FormatNumber(double v);

// Frequency of a note name such as "A4", "C#5" or "Bb2"; returns false if it is not one.
bool NoteFrequency(std::string_view name, double& freq);

// The words of one line after its keyword, read left to right. Every failure throws a
// ParseError naming the file and line.
class Cursor {
  public:
    Cursor(const std::string& file, int line, const std::vector<std::string>& words)
        : file_(file), line_(line), words_(words) {}

    [[noreturn]] void Fail(const std::string& message) const;
    int line() const { return line_; }
    const std::string& keyword() const { return words_[0]; }
    bool Done() const { return pos_ >= words_.size(); }
    bool Accept(std::string_view word);
    void Expect(std::string_view word);
    std::string Word(std::string_view what);
    std::vector<Token> Rest();
    double Number(std::string_view what, double lo, double hi);
    int Integer(std::string_view what, int lo, int hi);
    // V [-> V in SECONDS]... [lin|exp]. With `notes`, note names stand for their frequency.
    Ramp RampOf(std::string_view what, double lo, double hi, bool* relative = nullptr,
                bool notes = false);
    // A note name or a frequency in Hz.
    double Frequency(std::string_view what);
    void Finish() const;

  private:
    void CheckRange(std::string_view what, double v, double lo, double hi) const;
    std::string Near() const;
    double RampPoint(std::string_view what, double lo, double hi, bool* relative, bool notes,
                     bool first);

    const std::string& file_;
    int line_;
    const std::vector<std::string>& words_;
    size_t pos_ = 1;
};

}  // namespace soundgen
