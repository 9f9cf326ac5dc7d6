// Files the store cannot take as they are: damaged ones, whose readable rows it keeps, and other
// programs' databases, which it leaves alone.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "platform/prefs_test_support.h"

namespace {

using namespace prefstest;
using Kind = wk::Prefs::Repair::Kind;

constexpr int kRows = 3000;

std::string KeyOf(int i) {
    char text[16];
    std::snprintf(text, sizeof text, "key%05d", i);
    return text;
}

std::string ValueOf(const std::string& key) {
    return "value of " + key;
}

// kRows rows, some thirty pages of them, each value naming its key.
void Fill(const fs::path& file) {
    wk::Prefs store(file);
    ASSERT_TRUE(store.Batch([&] {
        for (int i = 0; i < kRows; ++i) store.SetString(KeyOf(i), ValueOf(KeyOf(i)));
    }));
}

long Pragma(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    long value = -1;
    if (sqlite3_open(file.c_str(), &db) == SQLITE_OK)
        sqlite3_exec(
            db, sql,
            [](void* out, int, char** values, char**) {
                *static_cast<long*>(out) = std::atol(values[0]);
                return 0;
            },
            &value, nullptr);
    sqlite3_close(db);
    return value;
}

// Noise over one page (numbered from 1).
void Scramble(std::string& bytes, long pageSize, long page) {
    std::mt19937 rng(static_cast<unsigned>(page));
    const auto from = static_cast<std::size_t>((page - 1) * pageSize);
    for (std::size_t i = from; i < from + static_cast<std::size_t>(pageSize) && i < bytes.size();
         ++i)
        bytes[i] = static_cast<char>(rng());
}

class PrefsRepair : public Prefs {
  protected:
    // Opens the damaged file and checks what every repair must give: one log line naming the
    // counts, the damaged file kept aside byte for byte, a sound new file holding exactly the
    // rows saved, each with its own value.
    void ExpectRepaired(const std::string& damaged, int minSaved) {
        wk::Log::Capture capture;
        State saved;
        {
            wk::Prefs store(file);
            const auto& repair = store.Recovery();
            EXPECT_EQ(repair.kind, Kind::Repaired);
            EXPECT_EQ(repair.saved, static_cast<int>(store.Keys().size()));
            EXPECT_GE(repair.saved, minSaved);
            EXPECT_EQ(repair.lost, 0);
            if (repair.saved < kRows) {
                EXPECT_GE(repair.unreadable, 1);
            }
            EXPECT_TRUE(store.Persistent());
            for (const std::string& key : store.Keys())
                ASSERT_EQ(store.GetString(key), ValueOf(key)) << key;
            ASSERT_EQ(capture.Lines().size(), 1u);
            EXPECT_NE(capture.Lines()[0].find(std::to_string(repair.saved) + " rows copied"),
                      std::string::npos)
                << capture.Lines()[0];
            const auto aside = Aside(dir.Path());
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_EQ(repair.aside, aside[0]);
            EXPECT_TRUE(Bytes(aside[0]) == damaged)
                << "the file moved aside is not the damaged one";
            saved = Dump(store);
        }
        capture.Clear();
        EXPECT_EQ(IntegrityCheck(file), "ok");
        wk::Prefs reopened(file);
        EXPECT_TRUE(capture.Lines().empty());
        EXPECT_EQ(reopened.Recovery().kind, Kind::None);
        EXPECT_EQ(Dump(reopened), saved);
    }
};

TEST_F(PrefsRepair, DamagedPagesCostOnlyTheirOwnRows) {
    struct Case {
        const char* name;
        std::vector<double> at;      // pages hit, as fractions of the table's leaf pages
        std::vector<int> survivors;  // rows that must be kept
    } const cases[] = {
        {"one page in the middle", {0.5}, {0, kRows / 4, 3 * kRows / 4, kRows - 1}},
        // Rows between two bad pages are reached only by seeking past the first.
        {"two pages apart", {0.3, 0.7}, {0, kRows / 2, kRows - 1}},
        {"the first page", {0.0}, {kRows / 2, kRows - 1}},
        {"the last page", {1.0}, {0, kRows / 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(dir.Path())) fs::remove_all(entry.path());
        Fill(file);
        const long pageSize = Pragma(file, "PRAGMA page_size");
        const long pages = Pragma(file, "PRAGMA page_count");
        ASSERT_GT(pages, 20);
        // Page 1 holds the schema and page 2 the table's root; the rest are its leaves.
        std::string bytes = Bytes(file);
        for (double at : c.at)
            Scramble(bytes, pageSize, 3 + std::lround(at * static_cast<double>(pages - 3)));
        WriteBytes(file, bytes);
        ASSERT_NE(IntegrityCheck(file), "ok") << "the damage went unnoticed";

        // Each bad page costs about its own share of the rows, and no more.
        const long perPage = kRows / (pages - 2);
        ExpectRepaired(bytes, kRows - static_cast<int>(c.at.size() * perPage * 5 / 4));
        wk::Prefs store(file);
        for (int i : c.survivors) EXPECT_TRUE(store.HasKey(KeyOf(i))) << KeyOf(i);
    }
}

TEST_F(PrefsRepair, WreckedFilesAreReplaced) {
    struct Case {
        const char* name;
        void (*apply)(std::string& bytes);
        int minSaved;
    } const cases[] = {
        {"not a database", [](std::string& b) { b = std::string(5000, '\x5a') + "junk"; }, 0},
        {"cut in half", [](std::string& b) { b.resize(b.size() / 2); }, kRows * 4 / 10},
        {"header overwritten", [](std::string& b) { b.replace(0, 100, std::string(100, 'x')); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(dir.Path())) fs::remove_all(entry.path());
        Fill(file);
        std::string bytes = Bytes(file);
        c.apply(bytes);
        WriteBytes(file, bytes);
        ExpectRepaired(bytes, c.minSaved);
    }
}

// Found by fuzzing: the rescue of a damaged file read whatever "prefs" named, and ordering the
// rows of an endless view never ends.
TEST_F(PrefsRepair, ADamagedFileWhosePrefsIsAViewIsReplacedWithoutReadingIt) {
    Exec(file,
         "CREATE VIEW prefs AS WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) "
         "SELECT 'k' || x AS key, x AS value FROM n;"
         "CREATE TABLE pad(x);"
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
         "INSERT INTO pad SELECT printf('%0100d', i) FROM n");
    std::string bytes = Bytes(file);
    Scramble(bytes, Pragma(file, "PRAGMA page_size"), 3);  // a page of pad's rows
    WriteBytes(file, bytes);
    ASSERT_NE(IntegrityCheck(file), "ok") << "the damage went unnoticed";

    wk::Log::Capture capture;
    wk::Prefs store(file);
    EXPECT_EQ(store.Recovery().kind, Kind::Repaired);
    EXPECT_EQ(store.Recovery().saved, 0);
    EXPECT_TRUE(store.Keys().empty());
    EXPECT_TRUE(store.SetInt("fresh", 1));
    ASSERT_EQ(Aside(dir.Path()).size(), 1u);
    EXPECT_TRUE(Bytes(Aside(dir.Path())[0]) == bytes);
}

TEST_F(Prefs, AnotherProgramsDatabaseIsMovedAsideUntouched) {
    struct Case {
        const char* name;
        const char* sql;
    } const cases[] = {
        {"other tables",
         "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('ann', 12)"},
        {"a table of our name, not ours",
         "CREATE TABLE prefs(a, b, c); INSERT INTO prefs VALUES(1, 2, 3)"},
        {"only a view", "CREATE VIEW answer AS SELECT 42"},
        // Found by fuzzing with hostile files: code in the file that the store would run.
        {"a view of our name that never ends",
         "CREATE VIEW prefs AS WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) "
         "SELECT 'k' || x AS key, x AS value FROM n"},
        {"our table with a trigger that undoes every write",
         "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
         "CREATE TRIGGER undo AFTER INSERT ON prefs BEGIN DELETE FROM prefs; END"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(dir.Path())) fs::remove_all(entry.path());
        Exec(file, c.sql);
        const std::string original = Bytes(file);

        wk::Log::Capture capture;
        {
            wk::Prefs store(file);
            ASSERT_EQ(capture.Lines().size(), 1u);
            EXPECT_NE(capture.Lines()[0].find("is not a preference store"), std::string::npos)
                << capture.Lines()[0];
            EXPECT_EQ(store.Recovery().kind, Kind::NotOurs);
            EXPECT_TRUE(store.Persistent());
            EXPECT_TRUE(store.Keys().empty());
            EXPECT_TRUE(store.SetInt("fresh", 1));
        }
        const auto aside = Aside(dir.Path(), "other");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(Bytes(aside[0]) == original) << "the other program's file was changed";
        EXPECT_TRUE(Aside(dir.Path()).empty());

        capture.Clear();
        wk::Prefs reopened(file);
        EXPECT_TRUE(capture.Lines().empty());
        EXPECT_EQ(reopened.Recovery().kind, Kind::None);
        EXPECT_EQ(Dump(reopened), (State{{"fresh", 1}}));
    }
}

TEST_F(Prefs, AnEmptyFileOrOneWithOurTableStaysOurs) {
    WriteBytes(file, "");
    wk::Log::Capture capture;
    { EXPECT_TRUE(wk::Prefs(file).SetInt("kept", 1)); }
    // Another table beside ours does not make the file someone else's.
    Exec(file, "CREATE TABLE notes(text)");
    wk::Prefs store(file);
    EXPECT_TRUE(capture.Lines().empty());
    EXPECT_TRUE(store.Persistent());
    EXPECT_EQ(store.Recovery().kind, Kind::None);
    EXPECT_EQ(Dump(store), (State{{"kept", 1}}));
    EXPECT_TRUE(Aside(dir.Path()).empty());
    EXPECT_TRUE(Aside(dir.Path(), "other").empty());
}

}  // namespace
