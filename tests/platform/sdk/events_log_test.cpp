/*
 * Appends events to a JSON-lines file through EventsLog, reads them back with ReadEvents, and also
 * looks at the raw bytes in between. The tests share one contract: an Append that returns true
 * leaves one whole line on disk, and a line that is not a complete event is passed over by the
 * reader without harming its neighbours. Damage is made by hand, by small limits, by paths that
 * cannot be written and by killing a writing process. Events carry a running number where order
 * and gaps matter, so the numbers read back show what was lost or moved.
 */
#include "platform/sdk/events_log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "support/kill_child.h"
#include "support/temp_dir.h"

namespace {

using wk::EventParams;
using wk::EventsLog;
using wk::ReadEvents;

// Binary mode keeps carriage returns and control bytes as they are on disk. A file that does not
// exist gives an empty string, not an error.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// the caller's next step.
void AppendRaw(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::app) << bytes;
}

// A last piece without a newline counts as a line too: "a\nb" gives two lines, and so does
// "a\nb\n".
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The first parameter must be the integer counter. An event without parameters, or with another
// type in that place, throws and so fails the test.
std::int64_t Number(const wk::LoggedEvent& event) {
    return std::get<std::int64_t>(event.params.at(0).second);
}

// The order of the members matters: `file` is built from `dir`. The clock moves only when a test
// advances it, which makes the written times exact.
class EventsLogTest : public ::testing::Test {
  protected:
    testsupport::TempDir dir;
    std::filesystem::path file = dir / "events.jsonl";
    wk::VirtualClock clock{{2026, 3, 4, 5, 6, 7}};
};

TEST_F(EventsLogTest, EventsReadBackInOrderWithTheirParameters) {
    // The length is given because a string built from the bare literal would end at the zero byte.
    const std::string nul("a\0b", 3);
    // Only the last text changes on its way: each of the bytes ff, fe and the lone lead byte c3
    // comes back as one replacement character, EF BF BD.
    const struct {
        std::string written, read;
    } texts[] = {
        {"plain", "plain"},
        {"say \"hi\" \\ back\\slash", "say \"hi\" \\ back\\slash"},
        {"two\nlines\r\n", "two\nlines\r\n"},
        {"\x01\x1f\x7f tab\t", "\x01\x1f\x7f tab\t"},
        {nul, nul},
        {"Tiếng Việt 한국어", "Tiếng Việt 한국어"},
        {"bad \xff\xfe utf8 \xc3", "bad \xEF\xBF\xBD\xEF\xBF\xBD utf8 \xEF\xBF\xBD"},
    };
    EventsLog log(file, clock);
    for (const auto& text : texts) {
        // The same text serves as event name, parameter key and parameter value, so the escaping
        // is checked in all three places.
        ASSERT_TRUE(log.Append("analytics", text.written, {{text.written, text.written}}));
        // 61 seconds move both the minute and the second: 05:06:07 becomes 05:07:08.
        clock.Advance(61);
    }
    // The two integer limits would lose digits if they passed through a double. JSON has no NaN,
    // so that value comes back as the string "nan". The last key would come first in a sorted
    // object, which shows that the written order is kept.
    ASSERT_TRUE(log.Append("attribution", "numbers",
                           {{"max", std::numeric_limits<std::int64_t>::max()},
                            {"min", std::numeric_limits<std::int64_t>::min()},
                            {"tenth", 0.1},
                            {"whole", 2.0},
                            {"nan", std::numeric_limits<double>::quiet_NaN()},
                            {"a_last_but_not_sorted", std::string("z")}}));
    ASSERT_TRUE(log.Append("analytics", "bare"));

    // Text with newlines in it still takes one line.
    EXPECT_EQ(Lines(ReadAll(file)).size(), std::size(texts) + 2);
    const auto events = ReadEvents(file);
    ASSERT_EQ(events.size(), std::size(texts) + 2);
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].service, "analytics");
        EXPECT_EQ(events[i].name, texts[i].read);
        ASSERT_EQ(events[i].params.size(), 1u);
        EXPECT_EQ(events[i].params[0].first, texts[i].read);
        EXPECT_EQ(std::get<std::string>(events[i].params[0].second), texts[i].read);
    }
    EXPECT_EQ(events[0].time, "2026-03-04 05:06:07");
    EXPECT_EQ(events[1].time, "2026-03-04 05:07:08");

    const auto& numbers = events[std::size(texts)];
    EXPECT_EQ(numbers.service, "attribution");
    // Values compare by type as well as by number, so 2.0 has to come back as a double and not as
    // the integer 2.
    const EventParams expected = {{"max", std::numeric_limits<std::int64_t>::max()},
                                  {"min", std::numeric_limits<std::int64_t>::min()},
                                  {"tenth", 0.1},
                                  {"whole", 2.0},
                                  {"nan", std::string("nan")},
                                  {"a_last_but_not_sorted", std::string("z")}};
    EXPECT_EQ(numbers.params, expected);
    EXPECT_TRUE(events.back().params.empty());
}

TEST_F(EventsLogTest, TornAndDamagedLinesAreSkippedAndTheNextAppendStandsAlone) {
    EventsLog log(file, clock);
    ASSERT_TRUE(log.Append("analytics", "first", {{"n", std::int64_t{1}}}));
    AppendRaw(file, "not json\n");
    AppendRaw(file, R"({"time":"x","service":"analytics"})"
                    "\n");  // no event
    // This is well-formed JSON, but a parameter holds a list. The whole line is skipped, not just
    // that parameter.
    AppendRaw(file, R"({"time":"x","service":"a","event":"e","params":{"v":[1]}})"
                    "\n");
    AppendRaw(file, std::string(100000, '{') + "\n");  // overlong
    ASSERT_TRUE(log.Append("analytics", "second", {{"n", std::int64_t{2}}}));
    // The size is taken while the file ends in a whole line, so that the unfinished line added
    // next can be cut off again.
    const auto size = std::filesystem::file_size(file);
    // A last line without its newline was never finished, though it may parse.
    AppendRaw(file, R"({"time":"x","service":"a","event":"e","params":{}})");
    EXPECT_EQ(ReadEvents(file).size(), 2u);
    std::filesystem::resize_file(file, size);
    // A line cut short by a power cut.
    AppendRaw(file, R"({"time":"2026-01-01 00:00:00","service":"analytics","eve)");
    ASSERT_EQ(ReadEvents(file).size(), 2u);

    // The next append does not glue itself to the torn line.
    ASSERT_TRUE(log.Append("analytics", "third", {{"n", std::int64_t{3}}}));
    // Had "third" been written straight after the fragment, the two would form one unreadable line
    // and only two events would come back.
    const auto events = ReadEvents(file);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].name, "first");
    EXPECT_EQ(events[1].name, "second");
    EXPECT_EQ(events[2].name, "third");
    EXPECT_TRUE(ReadEvents(dir / "missing.jsonl").empty());
}

TEST_F(EventsLogTest, RotationKeepsOneOldGenerationAndLosesNoEvent) {
    const std::uintmax_t limit = 1000;
    EventsLog log(file, clock, {.rotateBytes = limit});
    int rotations = 0;
    std::uintmax_t lastSize = 0;
    for (std::int64_t n = 0; n < 60; ++n) {
        ASSERT_TRUE(log.Append("analytics", "count", {{"n", n}}));
        const auto size = std::filesystem::file_size(file);
        EXPECT_LE(size, limit);
        // A file smaller than after the previous append can only mean a rotation. `lastSize`
        // starts at 0, so the first append does not count as one.
        if (size < lastSize) {
            ++rotations;
            // The event that set the rotation off is the first of the new file, and the old
            // generation ends just before it.
            const auto current = ReadEvents(file);
            ASSERT_EQ(current.size(), 1u);
            EXPECT_EQ(Number(current[0]), n);
            const auto old = ReadEvents(log.OldFile());
            ASSERT_FALSE(old.empty());
            EXPECT_EQ(Number(old.back()), n - 1);
        }
        lastSize = size;
    }
    EXPECT_GE(rotations, 3);
    // One old generation and the current file, together the newest events without a gap.
    std::vector<std::filesystem::path> files;
    // Whatever else a rotation left in the folder, such as a third generation, would raise this
    // count.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        files.push_back(entry.path().filename());
    EXPECT_EQ(files.size(), 2u);
    auto events = ReadEvents(log.OldFile());
    for (auto& event : ReadEvents(file)) events.push_back(event);
    ASSERT_FALSE(events.empty());
    // The newest event has number 59 and the others count back from it. With 20 events left, index
    // 0 must be 60 - 20 = 40 and index 19 must be 59.
    for (std::size_t i = 0; i < events.size(); ++i)
        EXPECT_EQ(Number(events[i]), 60 - static_cast<std::int64_t>(events.size() - i));
}

TEST_F(EventsLogTest, OversizedEventsAreCappedAndLogged) {
    // The two limits act differently: a line that is too long is refused, while surplus parameters
    // are cut off and the event is still written.
    EventsLog log(file, clock, {.maxLineBytes = 300, .maxParams = 3});
    wk::Log::Capture capture;
    EXPECT_FALSE(log.Append("analytics", "long", {{"text", std::string(300, 'x')}}));
    // Escapes count: 60 control characters take 360 bytes on the line.
    EXPECT_FALSE(log.Append("analytics", "escaped", {{"text", std::string(60, '\x01')}}));
    EXPECT_TRUE(log.Append("analytics", "many",
                           {{"a", std::int64_t{1}},
                            {"b", std::int64_t{2}},
                            {"c", std::int64_t{3}},
                            {"d", std::int64_t{4}}}));
    const auto events = ReadEvents(file);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "many");
    const EventParams kept = {
        {"a", std::int64_t{1}}, {"b", std::int64_t{2}}, {"c", std::int64_t{3}}};
    EXPECT_EQ(events[0].params, kept);
    // One message for each of the three events, the shortened one included, although its Append
    // returned true.
    ASSERT_EQ(capture.Lines().size(), 3u);
    EXPECT_NE(capture.Lines()[0].find("\"long\" is dropped"), std::string::npos);
    EXPECT_NE(capture.Lines()[2].find("\"many\" has 4 parameters"), std::string::npos);
}

TEST_F(EventsLogTest, AFileThatCannotBeWrittenLogsOnceAndPlayGoesOn) {
    // The first place fails on opening. On Linux /dev/full opens normally but refuses each write
    // as if the disk were full, so the failure shows up later.
    const std::filesystem::path places[] = {dir / "no-such-folder" / "events.jsonl", "/dev/full"};
    for (const auto& place : places) {
        SCOPED_TRACE(place);
        EventsLog log(place, clock);
        wk::Log::Capture capture;
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(log.Append("analytics", "lost"));
        ASSERT_EQ(capture.Lines().size(), 1u);
        EXPECT_NE(capture.Lines()[0].find(place.string()), std::string::npos);
    }
    // Once the folder is there the log works again, and a new outage is told again.
    const auto folder = dir / "late";
    EventsLog log(folder / "events.jsonl", clock);
    wk::Log::Capture capture;
    EXPECT_FALSE(log.Append("analytics", "lost"));
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(log.Append("analytics", "kept"));
    // Linux lets a program go on writing to a deleted file it still holds open. The false expected
    // next means that the log must notice the file is gone.
    std::filesystem::remove_all(folder);
    EXPECT_FALSE(log.Append("analytics", "lost"));
    // One message for each outage: the successful append in between makes the second failure news
    // again.
    EXPECT_EQ(capture.Lines().size(), 2u);
}

TEST_F(EventsLogTest, AWriterKilledWhileAppendingLeavesOnlyWholeLines) {
    // Long parameters make each write large, so kills land inside writes as often as may be.
    const std::string padding(2000, 'p');
    // Measures how long a child needs to get to its first finished append, on a scratch file so
    // that the numbering in the real one still starts at 0.
    const auto startUp = testsupport::TimeToFirstReport([&](int fd) {
        EventsLog scratch(dir / "startup.jsonl", clock);
        scratch.Append("analytics", "n", {{"n", std::int64_t{0}}, {"pad", padding}});
        testsupport::Report(fd, 1);
    });
    // The fixed seed gives the same row of delays on every run; where in a write the kill lands
    // still depends on the machine.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> delayUs(0, 3000);
    // The number of events in the file so far, which is also the number the next round's writer
    // starts with.
    std::int64_t next = 0;
    int tornRounds = 0;  // rounds whose kill left a fragment at the end
    for (int round = 0; round < 20; ++round) {
        const std::int64_t first = next;
        const auto reports = testsupport::RunAndKill(
            [&](int fd) {
                // The limit is far above what the rounds write. A rotation would move early events
                // out of the file and upset the counts below.
                EventsLog log(file, clock, {.rotateBytes = 1u << 30});
                for (std::int64_t n = first;; ++n)
                    if (log.Append("analytics", "n", {{"n", n}, {"pad", padding}}))
                        testsupport::Report(fd, static_cast<int>(n));
            },
            startUp + std::chrono::microseconds(delayUs(rng)));
        // Every reported event is there, then perhaps one more whose report the kill beat.
        const auto events = ReadEvents(file);
        // With 40 events from earlier rounds and 12 reports, 52 or 53 events are right. Fewer
        // would mean that a reported event was lost.
        ASSERT_GE(events.size(), static_cast<std::size_t>(next) + reports.size());
        ASSERT_LE(events.size(), static_cast<std::size_t>(next) + reports.size() + 1);
        for (std::size_t i = 0; i < events.size(); ++i)
            ASSERT_EQ(Number(events[i]), static_cast<std::int64_t>(i));
        next = static_cast<std::int64_t>(events.size());
        // A kill may cut the last line short, but every line before it is whole. The next
        // writer closes the fragment off as a line of its own, which readers skip.
        const std::string text = ReadAll(file);
        int broken = 0;
        // Only the text up to the last newline is examined, so a fragment left by this round is
        // not counted yet. Without any newline, rfind gives npos, adding 1 wraps to 0 and nothing
        // is examined.
        for (const auto& line : Lines(text.substr(0, text.rfind('\n') + 1)))
            if (nlohmann::json::parse(line, nullptr, false).is_discarded()) ++broken;
        ASSERT_EQ(broken, tornRounds);
        // Counted after the check, because the fragment becomes a broken line only when a later
        // writer closes it off.
        if (!text.empty() && text.back() != '\n') ++tornRounds;
    }
    EXPECT_GT(next, 20);
}

}  // namespace
