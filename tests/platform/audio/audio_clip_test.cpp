/*
 * Checks where a sound clip's length comes from and what callers get when there is none. The first
 * two tests read WAV headers straight from files written to a temporary folder. The others ask the
 * audio system, which is given its clip folder first and then looks clips up by name. Failures do
 * not throw: the reader returns an empty optional, the system an empty clip and a log line.
 */
#include "platform/audio/audio_clip.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/audio/audio_system.h"
#include "platform/audio/audio_test_support.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

using audiotest::TempDir;
using audiotest::WavSpec;
using audiotest::WriteWav;

TEST(AudioClip, WavLengthFromHeader) {
    struct Case {
        const char* what;
        WavSpec spec;
        double seconds;
    };
    // The length is sample frames divided by rate, so 11025 at 22050 gives 0.5 s. A stereo frame
    // counts once: 4410 at 44100 is 0.1 s. A data size beyond the end of the file is cut to what
    // is there, which again leaves 2205 frames or 0.1 s.
    const Case cases[] = {
        {"mono 16-bit", {22050, 1, 16, 11025}, 0.5},
        {"stereo 16-bit", {44100, 2, 16, 4410}, 0.1},
        {"mono 8-bit", {8000, 1, 8, 12000}, 1.5},
        {"padded odd chunk before fmt", {22050, 1, 16, 2205, true}, 0.1},
        {"data size larger than the file", {22050, 1, 16, 2205, false, 0xffffffffu}, 0.1},
    };
    TempDir dir;
    for (const auto& c : cases) {
        auto file = dir.Path() / "clip.wav";
        WriteWav(file, c.spec);
        auto length = wk::ReadWavLength(file);
        ASSERT_TRUE(length.has_value()) << c.what;
        EXPECT_NEAR(*length, c.seconds, 1e-9) << c.what;
    }
}

TEST(AudioClip, NotAWavFileHasNoLength) {
    TempDir dir;
    auto write = [&](const std::string& bytes) {
        std::ofstream(dir.Path() / "bad.wav", std::ios::binary) << bytes;
        return wk::ReadWavLength(dir.Path() / "bad.wav");
    };
    EXPECT_FALSE(write("").has_value());
    EXPECT_FALSE(write("OggS not a wav file at all").has_value());
    // The size of 12 must be given, since the text contains zero bytes and would otherwise end at
    // the first one.
    EXPECT_FALSE(write(std::string("RIFF\x04\0\0\0WAVE", 12)).has_value());  // no chunks
    // Truncated in the middle of fmt.
    WriteWav(dir.Path() / "full.wav", {});
    std::string bytes;
    {
        std::ifstream in(dir.Path() / "full.wav", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_FALSE(write(bytes.substr(0, 24)).has_value());
    EXPECT_FALSE(wk::ReadWavLength(dir.Path() / "absent.wav").has_value());
}

TEST(AudioClip, LoadedByNameFromTheFolderAndCached) {
    TempDir dir;
    WriteWav(dir.Path() / "beep.wav", {22050, 1, 16, 5512});
    wk::Engine engine;
    auto& audio = engine.Service<wk::AudioSystem>();
    audio.SetClipFolder(dir.Path());
    // The file gives 5512 / 22050, about 0.25 s, so a length of 3 would show that the table had
    // been used.
    audio.DefineClip("beep", 3.0);  // the file wins over the table
    audio.DefineClip("tableOnly", 0.75);

    wk::AudioClip beep = audio.LoadClip("beep");
    ASSERT_TRUE(beep);
    EXPECT_EQ(beep.name(), "beep");
    EXPECT_NEAR(beep.length(), 5512.0 / 22050, 1e-9);
    EXPECT_EQ(audio.LoadClip("beep"), beep);

    wk::AudioClip tableOnly = audio.LoadClip("tableOnly");
    ASSERT_TRUE(tableOnly);
    EXPECT_DOUBLE_EQ(tableOnly.length(), 0.75);
}

TEST(AudioClip, MissingClipIsLoggedOnceAndEmpty) {
    TempDir dir;
    std::ofstream(dir.Path() / "broken.wav") << "not a wav";
    wk::Engine engine;
    auto& audio = engine.Service<wk::AudioSystem>();
    audio.SetClipFolder(dir.Path());
    wk::Log::Capture cap;
    for (const char* name : {"nothere", "broken", "../escape"}) {
        for (int i = 0; i < 3; ++i) {
            wk::AudioClip c = audio.LoadClip(name);
            EXPECT_FALSE(c) << name;
            EXPECT_EQ(c.length(), 0) << name;
            EXPECT_EQ(c.name(), "") << name;
        }
    }
    // Nine loads leave three lines, one per name, because a failure is remembered. Each name fails
    // in its own way: no file, an unreadable file, and a name refused for its form.
    ASSERT_EQ(cap.Lines().size(), 3u);
    EXPECT_EQ(cap.Lines()[0],
              "Audio: no clip \"nothere\" (" + (dir.Path() / "nothere.wav").string() + ")");
    EXPECT_NE(cap.Lines()[1].find("cannot read clip \"broken\""), std::string::npos);
    EXPECT_EQ(cap.Lines()[2], "Audio: bad clip name \"../escape\"");
}
