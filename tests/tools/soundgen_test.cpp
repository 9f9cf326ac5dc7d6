// The clips the build generates, read back as the game finds them, and the soundgen tool run on
// small recipes written here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Both paths lie in the build tree, so the clips and the tool must be built before these tests
// run.
const fs::path kSoundDir = fs::path(WAKEUP_BINARY_DIR) / "assets" / "sounds";
const fs::path kTool = fs::path(WAKEUP_BINARY_DIR) / "tools" / "soundgen" / "soundgen";

// The zero defaults matter to ReadWav: bits and channels still at 0 mean that no format chunk has
// been read yet.
struct Wav {
    int format = 0, channels = 0, rate = 0, bits = 0;
    std::vector<std::vector<double>> samples;  // per channel, in [-1, 1)

    size_t Frames() const { return samples.empty() ? 0 : samples[0].size(); }
    double Seconds() const { return rate ? static_cast<double>(Frames()) / rate : 0; }
};

// Reads a little-endian number from its last byte down: 44 AC 00 00 (hex) gives 0xAC44, or 44100.
// The cast to unsigned char stops bytes above 0x7F from being sign-extended over the higher ones.
// The caller must make sure that the bytes exist.
uint32_t Le(const std::string& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

// Walks the RIFF chunks rather than assuming a 44-byte header.
bool ReadWav(const fs::path& path, Wav& wav) {
    std::ifstream in(path, std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(in)), {});
    // A file that cannot be opened reads as an empty string and is turned away here by its size.
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return false;
    for (size_t at = 12; at + 8 <= b.size();) {
        std::string id = b.substr(at, 4);
        size_t size = Le(b, at + 4, 4);
        size_t body = at + 8;
        // The size comes from the file itself. A chunk that claims more than is left is refused,
        // which keeps the sample loop below inside b.
        if (body + size > b.size()) return false;
        if (id == "fmt ") {
            wav.format = static_cast<int>(Le(b, body, 2));
            wav.channels = static_cast<int>(Le(b, body + 2, 2));
            wav.rate = static_cast<int>(Le(b, body + 4, 4));
            wav.bits = static_cast<int>(Le(b, body + 14, 2));
        } else if (id == "data" && wav.bits == 16 && wav.channels > 0) {
            // Reached only with 16-bit samples and a format chunk ahead of the data. Any other
            // data chunk is skipped, and the function ends by returning false.
            size_t frames = size / (2 * wav.channels);
            wav.samples.assign(wav.channels, std::vector<double>(frames));
            for (size_t n = 0; n < frames; ++n) {
                for (int c = 0; c < wav.channels; ++c) {
                    // Channels are interleaved: in stereo, frame 3 of channel 1 is sample 7, 14
                    // bytes into the data. The cast to int16_t restores the sign, so 0xFFFF
                    // becomes -1.
                    auto v = static_cast<int16_t>(Le(b, body + 2 * (n * wav.channels + c), 2));
                    wav.samples[c][n] = v / 32768.0;
                }
            }
            return true;
        }
        // RIFF chunks are padded to an even length, but the stored size leaves the pad byte out: a
        // chunk of 5 bytes takes up 6.
        at = body + size + (size & 1);
    }
    return false;
}

// Decibels relative to full scale: 0.5 gives about -6. The floor turns pure silence into -240
// instead of minus infinity.
double Db(double v) {
    return 20.0 * std::log10(std::max(v, 1e-12));
}

double Peak(const Wav& wav) {
    double peak = 0;
    for (const auto& ch : wav.samples) {
        for (double s : ch) peak = std::max(peak, std::abs(s));
    }
    return peak;
}

// Averages the squares over all channels together. A clip with no frames gives 0/0, a NaN, which
// fails the level check that uses it.
double Rms(const Wav& wav) {
    double sum = 0;
    for (const auto& ch : wav.samples) {
        for (double s : ch) sum += s * s;
    }
    return std::sqrt(sum / static_cast<double>(wav.Frames() * wav.channels));
}

// Counts the leading frames in which every channel is below the threshold. An entirely silent clip
// gives its full length.
size_t SilentHeadFrames(const Wav& wav) {
    size_t n = 0;
    for (; n < wav.Frames(); ++n) {
        double level = 0;
        for (const auto& ch : wav.samples) level = std::max(level, std::abs(ch[n]));
        if (level >= 0.001) break;  // -60 dBFS
    }
    return n;
}

struct ExpectedClip {
    const char* name;
    bool music;
};

// Names are file names without the extension; the flag chooses between the length and channel
// rules for music and those for effects.
const ExpectedClip kClips[] = {
    {"music", true},
    {"gameMusic", true},
    {"contact_alarmy_0", false},
    {"contact_alarmy_1", false},
    {"contact_alarmy_2", false},
    {"contact_alarmy_3", false},
    {"contact_stone", false},
    {"contact_sand", false},
    {"contact_ice", false},
    {"contact_wood", false},
    {"break_ice", false},
    {"break_sand", false},
    {"fan_on", false},
    {"fan_off", false},
    {"elevator_click", false},
    {"spike_on", false},
    {"spike_off", false},
    {"electricity_on", false},
    {"electricity_off", false},
    {"physic_button_1", false},
    {"physic_button_2", false},
    {"portal_jump", false},
    {"ui_star", false},
    {"ui_award", false},
    {"button_1", false},
    {"button_2", false},
    {"MoveOut", false},
};

TEST(GeneratedSounds, EveryClipIsPresentAudibleAndWithinLevel) {
    for (const ExpectedClip& clip : kClips) {
        SCOPED_TRACE(clip.name);
        Wav wav;
        if (!ReadWav(kSoundDir / (std::string(clip.name) + ".wav"), wav)) {
            // Recorded without leaving the test, so one bad clip does not hide the results of the
            // others.
            ADD_FAILURE() << "missing or unreadable";
            continue;
        }
        EXPECT_EQ(wav.format, 1);  // PCM
        EXPECT_EQ(wav.bits, 16);
        EXPECT_EQ(wav.rate, 44100);
        if (clip.music) {
            EXPECT_GE(wav.channels, 1);
            EXPECT_LE(wav.channels, 2);
            EXPECT_GE(wav.Seconds(), 30.0);
        } else {
            EXPECT_EQ(wav.channels, 1);
            EXPECT_GT(wav.Seconds(), 0.02);
            EXPECT_LE(wav.Seconds(), 2.0);
        }
        // -1 dB is a peak of about 0.89 of full scale, and the -45 dB below is an RMS level of
        // about 0.0056.
        EXPECT_LE(Db(Peak(wav)), -1.0);
        EXPECT_GT(Db(Rms(wav)), -45.0);
        EXPECT_LE(SilentHeadFrames(wav), 441u);  // 10 ms
    }
}

// Played on repeat, the last sample runs straight into the first. Across the seam the wave must
// move no more than it does from sample to sample in the 10 ms either side; a piece cut off
// mid-note instead jumps several times further.
TEST(GeneratedSounds, MusicLoopsWithoutAClick) {
    for (const char* name : {"music", "gameMusic"}) {
        SCOPED_TRACE(name);
        Wav wav;
        ASSERT_TRUE(ReadWav(kSoundDir / (std::string(name) + ".wav"), wav));
        // Over a second of sound, so the 441-sample windows at the two ends cannot overlap and the
        // indexes from the end stay in range.
        ASSERT_GT(wav.Frames(), 44100u);
        const size_t n = wav.Frames();
        for (const auto& ch : wav.samples) {
            double sum = 0;
            for (size_t i = 1; i < 441; ++i) {
                // Each pass adds one step from the head and one from the tail. With i from 1 to
                // 440 that makes 880 steps, the divisor used below.
                sum += std::pow(ch[i] - ch[i - 1], 2) + std::pow(ch[n - i] - ch[n - i - 1], 2);
            }
            double typical = std::sqrt(sum / 880);
            // Digital silence at both ends would make the limit 0 and pass the seam check with a
            // jump of 0, so some movement is required first.
            EXPECT_GT(typical, 0.0);
            EXPECT_LE(std::abs(ch[0] - ch[n - 1]), 3.0 * typical);
        }
    }
}

class SoundgenTool : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::path(::testing::TempDir()) /
               (std::string("soundgen_") +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run of the same test may have left, so old clips cannot be
        // taken for new output.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the tool on `recipe` saved as `file`, writing clips to `out`; returns the exit status.
    int Run(const std::string& recipe, const std::string& file, const fs::path& out) {
        // The temporary stream closes at the end of this statement, so the recipe is completely
        // written before the tool starts.
        std::ofstream(dir_ / file) << recipe;
        // The quotes keep paths with spaces whole. Error output goes to a file because std::system
        // returns only a status.
        std::string cmd = "\"" + kTool.string() + "\" -o \"" + out.string() + "\" \"" +
                          (dir_ / file).string() + "\" 2> \"" + (dir_ / "stderr.txt").string() +
                          "\"";
        int status = std::system(cmd.c_str());
        std::ifstream err(dir_ / "stderr.txt");
        std::stringstream ss;
        ss << err.rdbuf();
        // Replaced on each run, so the text belongs to the latest recipe only.
        errors_ = ss.str();
        return status;
    }

    fs::path dir_;
    std::string errors_;
};

TEST_F(SoundgenTool, RecipeMistakesNameTheFileAndLine) {
    struct Case {
        const char* recipe;
        int line;
        const char* message;
    };
    // Lines count from 1. A clip without its end is expected at the line that opens it, and a
    // sound that never stops at its layer line. The bar check recipe never defines patch p, yet
    // the mistake in its notes must still be reported.
    const Case cases[] = {
        {"clip a\n  layer\n    wave sine\n    frq 440\nend\n", 4, "unknown keyword 'frq'"},
        {"clip a\n  layer\n    wave sine\n    freq high\nend\n", 4, "not a number"},
        {"clip a\n  layer\n    wave sine\n    freq 440\n    env decay 0.2\n", 1, "no 'end'"},
        {"clip a\n  layer\n    wave noise\n    env sustain 1\nend\n", 2, "never ends"},
        {"clip a\n  layer\n    wave noise\nend\npatch p\n  wave sine\nend\n", 6,
         "belongs inside a 'layer'"},
        {"# tune\nsong s\n  bars 1\n  track t\n    patch p\n    notes C4:3 |\nend\n", 6,
         "bar check"},
        {"song s\n  bars 1\n  track t\n    patch nowhere\n    notes C4:4\nend\n", 4,
         "unknown patch 'nowhere'"},
        {"patch p\n  layer\n    wave sine\nend\nsong s\n  bars 1\n  track t\n    patch p\n"
         "    notes C4:2 D4 H4\nend\n",
         9, "'H4' is not a note"},
        {"patch p\n  layer\n    wave sine\nend\nsong s\n  bars 1\n  track t\n    patch p\n"
         "    notes C4:2 D4 E4\nend\n",
         9, "runs past"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recipe);
        EXPECT_NE(Run(c.recipe, "bad.snd", dir_ / "out"), 0);
        EXPECT_NE(errors_.find("bad.snd:" + std::to_string(c.line) + ":"), std::string::npos)
            << errors_;
        EXPECT_NE(errors_.find(c.message), std::string::npos) << errors_;
    }
}

// Counts upward zero crossings over the middle half of the first channel.
double Frequency(const Wav& wav) {
    const auto& x = wav.samples[0];
    // The middle half leaves out the attack and release. One second at 44100 Hz leaves 22050
    // frames, where a 441 Hz tone crosses upward about 220 times. One crossing more or less shifts
    // the result by 2 Hz, inside the 1% allowed below.
    size_t from = x.size() / 4, to = 3 * x.size() / 4, crossings = 0;
    for (size_t i = from + 1; i < to; ++i) crossings += x[i - 1] < 0 && x[i] >= 0;
    return static_cast<double>(crossings) * wav.rate / static_cast<double>(to - from);
}

TEST_F(SoundgenTool, PlaysNotesAtTheirPitch) {
    const char* recipe = R"(
clip tone
  layer
    wave sine
    freq 441
    env attack 5ms sustain 1 gate 1 release 5ms
end
patch plain
  layer
    wave sine
    env attack 5ms sustain 1 release 5ms
end
song a4
  loop no
  tempo 60
  track t
    patch plain
    legato 1
    notes A4:1
end
song e5
  loop no
  tempo 60
  track t
    patch plain
    legato 1
    transpose 12
    notes E4:1
end
)";
    ASSERT_EQ(Run(recipe, "pitch.snd", dir_ / "out"), 0) << errors_;
    // At tempo 60 a one-beat note lasts a second, as the length check expects. E4 is about 329.63
    // Hz, and transposing it by 12 semitones doubles that to 659.26.
    const struct {
        const char* clip;
        double hz;
    } expected[] = {{"tone", 441.0}, {"a4", 440.0}, {"e5", 659.26}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.clip);
        Wav wav;
        ASSERT_TRUE(ReadWav(dir_ / "out" / (std::string(e.clip) + ".wav"), wav));
        EXPECT_NEAR(wav.Seconds(), 1.0, 0.02);
        EXPECT_NEAR(Frequency(wav), e.hz, e.hz * 0.01);
    }
}

TEST_F(SoundgenTool, SameRecipeGivesIdenticalFiles) {
    const char* recipe = R"(
clip hiss
  layer
    wave noise
    filter bandpass 2000 q 2
    env attack 1ms decay 0.3
  layer
    wave dust
    density 500
    env attack 1ms decay 0.3
end
)";
    // Noise and dust are random waves, so equal files need the tool to draw the same numbers in
    // both runs. Separate folders keep the second run from overwriting the first.
    ASSERT_EQ(Run(recipe, "noise.snd", dir_ / "first"), 0) << errors_;
    ASSERT_EQ(Run(recipe, "noise.snd", dir_ / "second"), 0) << errors_;
    auto bytes = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    std::string first = bytes(dir_ / "first" / "hiss.wav");
    // A missing file reads as an empty string, and two of those would compare equal; the minimum
    // size rules that out.
    EXPECT_GT(first.size(), 1000u);
    EXPECT_EQ(first, bytes(dir_ / "second" / "hiss.wav"));
}

}  // namespace
