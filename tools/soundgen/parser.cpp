/*
 * Turns recipe text into a list of clips, one line at a time. Run splits the text and passes lines
 * that hold words to Line, where block_ decides the handler: Open starts a block, VoiceLine fills
 * a clip or patch, SongLine fills a song. Clips and songs grow in clip_ and patches in patch_, and
 * 'end' checks the finished block before it is stored. Tracks name their patch by word, so
 * ResolvePatches copies the patches in once the whole text has been read. A mistake throws, so no
 * partial list comes back.
 */
#include "parser.h"

#include <map>
#include <optional>

#include "cursor.h"
#include "dsp.h"
#include "layer_lines.h"
#include "track_lines.h"
#include "voice.h"

namespace soundgen {

namespace {

// Follows the block structure of a file (clip, patch, song ... end) and hands each line to the
// reader for where it stands.
class Parser {
  public:
    explicit Parser(std::string file) : file_(std::move(file)) {}

    // Lines count from 1, and blank ones count too, so messages match the file. The loop runs
    // while start <= size so that a last line without a newline is still read: for "a\nb" the
    // lines start at 0 and 2, then start becomes 4 and the loop ends. Empty text gives an empty
    // list.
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
        // A block still open here has swallowed the rest of the text, so the message points at the
        // line that opened it rather than at the last line.
        if (block_ != Block::None) {
            Fail(block_line_, "'" + block_word_ + "' has no 'end'");
        }
        ResolvePatches();
        return std::move(clips_);
    }

  private:
    enum class Block { None, Clip, Patch, Song };

    // For errors found after their line has gone by, when the cursor at hand stands on a later
    // line such as 'end'.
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

    // Starts a fresh block. Clips and songs share one set of names because both end up in clips_;
    // patches have their own, so a clip and a patch may both be called "bell". Blocks don't nest,
    // so comparing against the stored ones covers all earlier definitions.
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
        // CloseVoice and CloseSong move clip_ away, so it has to be rebuilt from defaults before
        // it is used again.
        clip_ = Clip{};
        clip_.name = name;
        clip_.file = file_;
        clip_.line = c.line();
        if (kw == "clip") {
            block_ = Block::Clip;
        } else {
            block_ = Block::Song;
            // The presence of song is what marks a clip as a song, both in ResolvePatches and in
            // the renderer. Phrases and the track reader belong to a single song and start empty.
            clip_.song.emplace();
            phrases_.clear();
            reader_.reset();
        }
    }

    Voice& CurrentVoice() { return block_ == Block::Patch ? patch_ : clip_.voice; }

    // Clip settings are tried before layer keywords, so 'length' or 'fade' may also follow a
    // layer. A patch skips them and takes nothing but layers and their lines.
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
            // The seed comes from the owner's name and the layer's position, starting at 1, not
            // from its line number, so adding blank lines leaves it unchanged while reordering
            // layers does not. A clip's own voice has no name, hence the fallback to the clip's.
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
            // Parsing into a throwaway layer tells a misplaced layer keyword from an unknown word,
            // which gives a more useful message.
            Layer probe;
            if (ParseLayerLine(c, probe)) c.Fail("'" + kw + "' belongs inside a 'layer'");
        }
        c.Fail("unknown keyword '" + kw + "' in " + block_word_);
    }

    // Returns false without reading further when the keyword is not a clip setting, so VoiceLine
    // can try it as a layer line.
    bool ClipLine(Cursor& c) {
        const std::string& kw = c.keyword();
        if (kw == "length") {
            // The lower bound keeps an explicit length above 0, since 0 stands for "no fixed
            // length".
            clip_.length = c.Number("length", 0.001, 120);
        } else if (kw == "fade") {
            clip_.fade = c.Number("fade-out time", 0, 10);
        } else if (kw == "peak") {
            clip_.peak_db = c.Number("peak in dBFS", -40, -1);
        } else if (kw == "note") {
            clip_.base_freq = c.Frequency("note");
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
            // Feedback stays below 1 so that each repeat is quieter than the one before and the
            // echo dies away.
            clip_.fx.delay_feedback = c.Number("delay feedback", 0, 0.95);
            c.Expect("mix");
            clip_.fx.delay_mix = c.Number("delay mix", 0, 4);
        } else {
            return false;
        }
        c.Finish();
        return true;
    }

    // Runs at 'end' rather than line by line, because the settings it compares may come in any
    // order: 'note', for instance, may follow the layer that uses 'ratio'. An instrument skips the
    // checks on 'note' and on endless layers, as its notes bring their own frequency and gate.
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
        // With neither a clip length nor an end of its own, the layer would have no finite number
        // of samples to render.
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
            // A ratio of 1 means the layer sounds at the note's own frequency, so a 440 Hz note
            // plays at 440 Hz. This has to come before CheckLayer, which rejects an oscillator
            // without a pitch.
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
            // The voice reference above points into clip_, so it must not be read after this move.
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
            // The reader writes into the last track in the list. Adding a track can move the
            // others in memory, so the reader is rebuilt right after push_back and the old one is
            // not used again.
            reader_.emplace(file_, song.tracks.back(), phrases_, song.meter);
            return;
        }
        if (SongSetting(c, song)) return;
        if (TrackReader::IsTrackKeyword(kw)) {
            if (!reader_) c.Fail("'" + kw + "' belongs inside a 'track'");
            reader_->Line(c);
            return;
        }
        c.Fail("unknown keyword '" + kw + "' in " + block_word_);
    }

    bool SongSetting(Cursor& c, Song& song) {
        const std::string& kw = c.keyword();
        if (kw == "tempo") {
            song.tempo = c.Number("tempo", 20, 400);
        } else if (kw == "meter") {
            // A track reader receives the meter when it is created, so a later change would leave
            // its bar checks on the old value.
            if (!song.tracks.empty()) c.Fail("'meter' must come before the first track");
            song.meter = c.Integer("beats per bar", 1, 32);
        } else if (kw == "bars") {
            song.bars = c.Integer("bars", 1, 1000);
        } else if (kw == "loop") {
            std::string v = c.Word("yes or no");
            if (v != "yes" && v != "no") c.Fail("'loop' expects yes or no");
            song.loop = v == "yes";
        } else if (kw == "swing") {
            // Below 1, the swung off-beat still falls before the next pair begins, which keeps
            // notes in order.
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
            // Given in beats, so the echo follows the tempo: 0.75 beats at tempo 120 is 0.375 s.
            // Left at 0, the song has no echo.
            song.delay_beats = c.Number("delay time in beats", 0.01, 16);
            c.Expect("feedback");
            song.delay_feedback = c.Number("delay feedback", 0, 0.95);
        } else if (kw == "phrase") {
            std::string name = c.Word("phrase name");
            std::vector<Token> words = c.Rest();
            // Lines with the same phrase name add up: 'phrase a C4' followed by 'phrase a D4'
            // holds C4 D4. A phrase has to be defined above the line that uses it.
            auto& phrase = phrases_[name];
            phrase.insert(phrase.end(), words.begin(), words.end());
            return true;
        } else {
            return false;
        }
        c.Finish();
        return true;
    }

    void CloseSong() {
        Song& song = *clip_.song;
        if (song.tracks.empty()) Fail(block_line_, block_word_ + " has no tracks");
        // Songs loop by default and bars starts at 0, so a song needs either 'bars' or 'loop no'.
        if (song.loop && song.bars <= 0) Fail(block_line_, "a looping song needs 'bars'");
        for (const Track& track : song.tracks) {
            if (track.patch_name.empty())
                Fail(track.line, "track '" + track.name + "' has no 'patch'");
            if (!song.loop) continue;
            for (const NoteEvent& ev : track.events) {
                // With 4 bars of 4 beats the limit is 16: a note at beat 15 may last 1 beat but
                // not 1.5. The small margin absorbs rounding from adding up many short steps.
                // Release and echo tails are not counted, as RenderSong folds them back onto the
                // start.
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
                // Each track gets its own copy, so the clips stay complete once the parser and its
                // patches are gone.
                track.patch = it->second;
            }
        }
    }

    std::string file_;
    // Finished blocks only; the one being read is in clip_ or patch_.
    std::vector<Clip> clips_;
    std::map<std::string, Voice> patches_;
    Phrases phrases_;
    Block block_ = Block::None;
    int block_line_ = 0;
    std::string block_word_;
    Clip clip_;
    Voice patch_;
    // Set by the first 'layer' of a block. While true, voice.layers is not empty and its last
    // element takes the layer lines.
    bool in_layer_ = false;
    std::optional<TrackReader> reader_;  // reads the song's latest track
};

}  // namespace

std::vector<Clip> ParseRecipe(const std::string& file, std::string_view text) {
    return Parser(file).Run(text);
}

}  // namespace soundgen
