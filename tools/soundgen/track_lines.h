#pragma once
// The lines inside a song's track: its patch and mix settings, and the notes and step grids that
// become its events.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "cursor.h"
#include "recipe.h"

namespace soundgen {

using Phrases = std::map<std::string, std::vector<Token>>;

// Reads one track's lines in order; each line of notes carries on where the last one stopped.
class TrackReader {
  public:
    TrackReader(std::string file, Track& track, const Phrases& phrases, int meter)
        : file_(std::move(file)), track_(track), phrases_(phrases), meter_(meter) {}

    static bool IsTrackKeyword(std::string_view keyword);
    void Line(Cursor& c);

  private:
    [[noreturn]] void Fail(int line, const std::string& message) const;
    void Sequence(const std::vector<Token>& raw, bool grid, int depth);
    void GridStep(const Token& t);
    void Note(const Token& t);

    std::string file_;
    Track& track_;
    const Phrases& phrases_;
    int meter_;
    double position_ = 0;  // beats
    double last_beats_ = 1;
    double transpose_ = 0;
    double step_ = 0.25;
    double hit_ = 261.63;  // C4
};

}  // namespace soundgen
