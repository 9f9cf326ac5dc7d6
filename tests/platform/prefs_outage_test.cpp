// A sick disk (full, failing, read-only, locked, unreadable) never costs a save: the file stays as
// it is, the store runs from memory, and what the player did meanwhile reaches the file once it
// can be written again. Faults come from a file layer that fails on demand, so they are real
// SQLite failures whoever runs the tests.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

#include "platform/core/log.h"
#include "platform/faulty_vfs.h"
#include "platform/prefs/prefs.h"
#include "platform/prefs_test_support.h"

namespace {

using namespace prefstest;

class SickDisk : public Prefs {
  protected:
    SickDisk() { vfs.target = file.string(); }

    // A healthy file of the player's, closed; its bytes as they are then.
    std::string Saved() {
        {
            wk::Prefs store(file);
            store.SetInt("stars", 3);
            store.SetString("lang", "VI");
            store.SetInt("gone", 1);
        }
        return Bytes(file);
    }

    testsupport::FaultyVfs vfs;
};

TEST_F(SickDisk, FailedWritesStayInMemoryAndReachTheFileAtTheNextWrite) {
    const struct {
        const char* name;
        int code;
    } faults[] = {{"disk full", SQLITE_FULL}, {"I/O error", SQLITE_IOERR_WRITE}};
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.name);
        for (const auto& entry : fs::directory_iterator(dir.Path())) fs::remove_all(entry.path());
        const std::string before = Saved();

        wk::Log::Capture capture;
        wk::Prefs store(file);
        ASSERT_TRUE(store.Persistent());
        vfs.writeFails = fault.code;
        // The batch fails at its commit: all of it stays, in memory.
        EXPECT_TRUE(store.Batch([&] {
            store.SetInt("stars", 5);
            store.SetInt("music", 1);
        }));
        EXPECT_FALSE(store.Persistent());
        EXPECT_GT(vfs.writesRefused, 0);
        EXPECT_EQ(store.GetInt("stars"), 5);
        // More changes while the disk is still sick: tried, refused again, kept; one line said it.
        EXPECT_TRUE(store.DeleteKey("gone"));
        EXPECT_THROW(store.Batch([&] {
            store.SetInt("stars", 0);
            throw std::runtime_error("abandoned");
        }),
                     std::runtime_error);
        EXPECT_EQ(capture.Lines().size(), 1u);
        EXPECT_TRUE(Bytes(file) == before) << "the file was touched";
        EXPECT_TRUE(Aside(dir.Path()).empty());

        // Space freed; meanwhile another program added a row the store never saw.
        vfs.Heal();
        Exec(file, "INSERT INTO prefs(key, value) VALUES('added', 7)");
        EXPECT_TRUE(store.SetInt("sfx", 1));
        EXPECT_TRUE(store.Persistent());
        const State expected{
            {"stars", 5}, {"lang", std::string("VI")}, {"music", 1}, {"sfx", 1}, {"added", 7}};
        EXPECT_EQ(Dump(store), expected);
        EXPECT_EQ(capture.Lines().size(), 2u);  // and one that it is over
        wk::Prefs reopened(file);
        EXPECT_EQ(Dump(reopened), expected);
    }
}

// The file cannot be read at start: memory knows nothing of it, so what the game writes then is
// written over defaults, and the file's own rows win where both have a key. Read-only, the
// file's rows are read, and every change made over them goes to the file later.
TEST_F(SickDisk, AFileOutOfReachAtStartIsKeptAndJoinedLater) {
    struct Case {
        const char* name;
        void (*apply)(testsupport::FaultyVfs& vfs);
        bool readsRows;
    } const cases[] = {
        {"unreadable", [](testsupport::FaultyVfs& v) { v.readFails = SQLITE_IOERR_READ; }, false},
        // Opened, then failing on its pages.
        {"unreadable past its header",
         [](testsupport::FaultyVfs& v) {
             v.readFails = SQLITE_IOERR_READ;
             v.readFailsFrom = 100;
         },
         false},
        {"cannot be opened", [](testsupport::FaultyVfs& v) { v.openFails = SQLITE_CANTOPEN; },
         false},
        {"read-only", [](testsupport::FaultyVfs& v) { v.readOnly = true; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(dir.Path())) fs::remove_all(entry.path());
        const std::string before = Saved();
        c.apply(vfs);

        wk::Log::Capture capture;
        {
            wk::Prefs store(file);
            EXPECT_FALSE(store.Persistent());
            EXPECT_EQ(capture.Lines().size(), 1u);
            EXPECT_EQ(store.Recovery().kind, wk::Prefs::Repair::Kind::None);
            EXPECT_EQ(store.GetInt("stars"), c.readsRows ? 3 : 0);
            // Changes made over what it read, or over defaults.
            EXPECT_TRUE(store.SetInt("stars", 1));
            EXPECT_TRUE(store.SetInt("music", 1));
            EXPECT_TRUE(store.DeleteKey("gone"));
            EXPECT_EQ(capture.Lines().size(), 1u);
            EXPECT_TRUE(Bytes(file) == before) << "the file was touched";
            EXPECT_TRUE(Aside(dir.Path()).empty());

            vfs.Heal();
            EXPECT_TRUE(store.SetInt("sfx", 1));
            EXPECT_TRUE(store.Persistent());
        }
        const State expected =
            c.readsRows ? State{{"stars", 1}, {"lang", std::string("VI")}, {"music", 1}, {"sfx", 1}}
                        : State{{"stars", 3},
                                {"lang", std::string("VI")},
                                {"gone", 1},
                                {"music", 1},
                                {"sfx", 1}};
        wk::Prefs reopened(file);
        EXPECT_EQ(Dump(reopened), expected);
    }
}

TEST_F(SickDisk, ANewFileThatCannotBeMadeIsMadeLater) {
    vfs.writeFails = SQLITE_FULL;
    wk::Prefs store(file);
    EXPECT_FALSE(store.Persistent());
    EXPECT_TRUE(store.SetInt("a", 1));
    vfs.Heal();
    EXPECT_TRUE(store.SetInt("b", 2));
    EXPECT_TRUE(store.Persistent());
    EXPECT_EQ(Dump(wk::Prefs(file)), (State{{"a", 1}, {"b", 2}}));
}

// Emptied while the disk was full, then closed once it had room: the emptying and what came after
// it reach the file at the close.
TEST_F(SickDisk, ChangesWaitingAtCloseGetOneLastTry) {
    Saved();
    {
        wk::Prefs store(file);
        vfs.writeFails = SQLITE_FULL;
        EXPECT_TRUE(store.Batch([&] {
            store.DeleteAll();
            store.SetInt("after", 1);
        }));
        EXPECT_FALSE(store.Persistent());
        EXPECT_EQ(Dump(store), (State{{"after", 1}}));
        vfs.Heal();
    }
    EXPECT_EQ(Dump(wk::Prefs(file)), (State{{"after", 1}}));

    // Still sick at the close: the changes are lost, and the log says so; the file is as it was.
    const std::string before = Bytes(file);
    wk::Log::Capture capture;
    {
        wk::Prefs store(file);
        vfs.writeFails = SQLITE_IOERR_WRITE;
        EXPECT_TRUE(store.SetInt("after", 2));
    }
    ASSERT_EQ(capture.Lines().size(), 2u);
    EXPECT_NE(capture.Lines()[1].find("are lost"), std::string::npos) << capture.Lines()[1];
    vfs.Heal();
    EXPECT_TRUE(Bytes(file) == before);
    EXPECT_EQ(Dump(wk::Prefs(file)), (State{{"after", 1}}));
}

// Another process holds the write lock past the wait: the write is kept in memory, and goes to
// the file at the next write after the lock is let go.
TEST_F(SickDisk, ALockedFileIsWaitedFor) {
    Saved();
    wk::Prefs store(file);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_TRUE(store.SetInt("stars", 4));
    EXPECT_FALSE(store.Persistent());
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(store.SetInt("music", 1));
    EXPECT_TRUE(store.Persistent());
    EXPECT_EQ(Dump(wk::Prefs(file)),
              (State{{"stars", 4}, {"lang", std::string("VI")}, {"gone", 1}, {"music", 1}}));
}

// The same with a real write-protected file; root ignores the protection, so only other users
// can run it.
TEST_F(Prefs, AWriteProtectedFileIsReadAndWrittenOnceAllowed) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes to read-only files";
    { wk::Prefs(file).SetInt("stars", 3); }
    ::chmod(file.c_str(), 0444);
    {
        wk::Prefs store(file);
        EXPECT_FALSE(store.Persistent());
        EXPECT_EQ(store.GetInt("stars"), 3);
        EXPECT_TRUE(store.SetInt("music", 1));
        ::chmod(file.c_str(), 0644);
        EXPECT_TRUE(store.SetInt("sfx", 1));
        EXPECT_TRUE(store.Persistent());
    }
    EXPECT_EQ(Dump(wk::Prefs(file)), (State{{"stars", 3}, {"music", 1}, {"sfx", 1}}));
}

TEST_F(Prefs, UnusableFolderKeepsValuesInMemory) {
    WriteBytes(dir / "not-a-folder", "x");
    wk::Log::Capture capture;
    wk::Prefs store(dir / "not-a-folder" / "prefs.db");
    EXPECT_FALSE(store.Persistent());
    EXPECT_EQ(capture.Lines().size(), 1u);
    EXPECT_TRUE(store.SetInt("a", 1));
    EXPECT_EQ(store.GetInt("a"), 1);
    EXPECT_EQ(capture.Lines().size(), 1u);
}

}  // namespace
