#include "platform/prefs/prefs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <map>
#include <random>
#include <stdexcept>
#include <variant>

#include "platform/core/log.h"
#include "platform/prefs_test_support.h"
#include "support/kill_child.h"

namespace {

using namespace prefstest;

TEST_F(Prefs, ValuesReadBackBeforeAndAfterReopen) {
    const std::string withNul("a\0b", 3);
    auto check = [&](const wk::Prefs& store) {
        EXPECT_EQ(store.GetInt("max"), INT32_MAX);
        EXPECT_EQ(store.GetInt("min"), INT32_MIN);
        EXPECT_EQ(store.GetInt("zero"), 0);
        EXPECT_TRUE(store.HasKey("zero"));
        EXPECT_EQ(store.GetString("lang"), "ZH_CN");
        EXPECT_EQ(store.GetString("utf8"), "Tiếng Việt 한국어");
        EXPECT_EQ(store.GetString(withNul), withNul);
        EXPECT_TRUE(store.HasKey("empty"));
        EXPECT_EQ(store.GetString("empty"), "");
        EXPECT_EQ(store.GetString(""), "empty key");
        // A key holds one value; the other kind reads as its default.
        EXPECT_EQ(store.GetString("max"), "");
        EXPECT_EQ(store.GetInt("lang"), 0);
        EXPECT_EQ(store.GetString("turned"), "now text");
        EXPECT_EQ(store.GetInt("turned"), 0);
        // Absent keys.
        EXPECT_FALSE(store.HasKey("never"));
        EXPECT_EQ(store.GetInt("never"), 0);
        EXPECT_EQ(store.GetString("never"), "");
        EXPECT_FALSE(store.HasKey("gone"));
        EXPECT_EQ(store.GetInt("gone"), 0);
    };
    {
        wk::Prefs store(file);
        ASSERT_TRUE(store.Persistent());
        EXPECT_TRUE(store.SetInt("max", INT32_MAX));
        EXPECT_TRUE(store.SetInt("min", INT32_MIN));
        EXPECT_TRUE(store.SetInt("zero", 0));
        EXPECT_TRUE(store.SetString("lang", "EN"));
        EXPECT_TRUE(store.SetString("lang", "ZH_CN"));
        EXPECT_TRUE(store.SetString("utf8", "Tiếng Việt 한국어"));
        EXPECT_TRUE(store.SetString(withNul, withNul));
        EXPECT_TRUE(store.SetString("empty", ""));
        EXPECT_TRUE(store.SetString("", "empty key"));
        EXPECT_TRUE(store.SetInt("turned", 5));
        EXPECT_TRUE(store.SetString("turned", "now text"));
        EXPECT_TRUE(store.SetInt("gone", 3));
        EXPECT_TRUE(store.DeleteKey("gone"));
        EXPECT_TRUE(store.DeleteKey("never"));
        check(store);
    }
    wk::Prefs reopened(file);
    check(reopened);
    EXPECT_EQ(reopened.Keys().size(), 9u);
}

TEST_F(Prefs, DeleteAllEmptiesTheFile) {
    {
        wk::Prefs store(file);
        store.SetInt("a", 1);
        store.SetString("b", "x");
        EXPECT_TRUE(store.DeleteAll());
        EXPECT_TRUE(store.Keys().empty());
        store.SetInt("after", 2);
    }
    wk::Prefs reopened(file);
    EXPECT_EQ(reopened.Keys(), std::vector<std::string>{"after"});
}

TEST_F(Prefs, BatchCommitsAllOrNothing) {
    {
        wk::Prefs store(file);
        store.SetInt("kept", 1);
        store.SetString("name", "old");
        // Committed: all of it, and its reads see its own writes.
        EXPECT_TRUE(store.Batch([&] {
            store.SetInt("a", 1);
            store.SetInt("b", 2);
            EXPECT_EQ(store.GetInt("a"), 1);
        }));
        // Thrown out of: none of it, the emptying included.
        const State before = Dump(store);
        EXPECT_THROW(store.Batch([&] {
            store.SetInt("kept", 99);
            store.SetString("name", "new");
            store.DeleteKey("a");
            store.DeleteAll();
            store.SetInt("c", 3);
            throw std::runtime_error("abandoned");
        }),
                     std::runtime_error);
        EXPECT_EQ(Dump(store), before);
        // An inner batch that throws undoes only its own part.
        EXPECT_TRUE(store.Batch([&] {
            store.SetInt("outer", 1);
            try {
                store.Batch([&] {
                    store.SetInt("inner", 1);
                    store.SetInt("outer", 2);
                    throw std::runtime_error("inner");
                });
            } catch (const std::runtime_error&) {
            }
            store.SetInt("outer2", 1);
        }));
        EXPECT_EQ(store.GetInt("outer"), 1);
        EXPECT_FALSE(store.HasKey("inner"));
    }
    wk::Prefs reopened(file);
    EXPECT_EQ(Dump(reopened), (State{{"a", 1},
                                     {"b", 2},
                                     {"kept", 1},
                                     {"name", std::string("old")},
                                     {"outer", 1},
                                     {"outer2", 1}}));
}

// The file refuses one key (a constraint of its table), so writes can be made to fail at will.
TEST_F(Prefs, RefusedWriteChangesNothing) {
    Exec(file,
         "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value, CHECK(key <> 'poison')) "
         "WITHOUT ROWID");
    { wk::Prefs(file).SetInt("kept", 1); }
    wk::Log::Capture capture;
    {
        wk::Prefs store(file);
        ASSERT_TRUE(store.Persistent());
        EXPECT_FALSE(store.SetInt("poison", 1));
        EXPECT_FALSE(store.HasKey("poison"));
        EXPECT_EQ(capture.Lines().size(), 1u);

        // One refused write sinks the whole batch: the writes before it and after it too.
        EXPECT_FALSE(store.Batch([&] {
            EXPECT_TRUE(store.SetInt("kept", 2));
            EXPECT_TRUE(store.SetInt("first", 1));
            store.SetInt("poison", 1);
            store.SetInt("last", 1);
        }));
        EXPECT_EQ(Dump(store), (State{{"kept", 1}}));
        // The store goes on working after it.
        EXPECT_TRUE(store.Batch([&] { store.SetInt("next", 1); }));
    }
    wk::Prefs reopened(file);
    EXPECT_EQ(Dump(reopened), (State{{"kept", 1}, {"next", 1}}));
}

// Sequence number n names one write; the same n always makes the same change, so the parent
// knows what a killed child was doing. Every 7th is a batch of three keys that must move together.
void Apply(wk::Prefs& store, int n, bool* ok) {
    const std::string key = "k" + std::to_string(n % 23);
    if (n % 7 == 0) {
        *ok = store.Batch([&] {
            for (int i = 0; i < 3; ++i) store.SetInt("batch" + std::to_string(i), n);
        });
    } else if (n % 5 == 0) {
        *ok = store.SetString(key, "s" + std::to_string(n));
    } else {
        *ok = store.SetInt(key, n);
    }
}

void Apply(State& state, int n) {
    if (n % 7 == 0) {
        for (int i = 0; i < 3; ++i) state["batch" + std::to_string(i)] = n;
    } else if (n % 5 == 0) {
        state["k" + std::to_string(n % 23)] = "s" + std::to_string(n);
    } else {
        state["k" + std::to_string(n % 23)] = n;
    }
}

TEST_F(Prefs, ReportedWritesSurviveSigkill) {
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> delayUs(0, 12000);
    State model;
    int next = 1;
    int reportedTotal = 0;
    constexpr int kRounds = 220;
    // Kill delays start after the child's own start-up, so a loaded machine still kills it
    // mid-write rather than before its first one.
    const auto startUp = testsupport::TimeToFirstReport([&](int fd) {
        wk::Prefs scratch(file.parent_path() / "startup.db");
        bool ok = false;
        Apply(scratch, 1, &ok);
        testsupport::Report(fd, 1);
    });
    for (int round = 0; round < kRounds; ++round) {
        const int first = next;
        const auto reports = testsupport::RunAndKill(
            [&](int fd) {
                wk::Prefs store(file);
                for (int n = first;; ++n) {
                    bool ok = false;
                    Apply(store, n, &ok);
                    testsupport::Report(fd, ok ? n : -n);
                }
            },
            startUp + std::chrono::microseconds(delayUs(rng)));
        for (int n : reports) {
            ASSERT_EQ(n, next) << "a write failed or was reported out of order";
            Apply(model, next++);
        }
        reportedTotal += static_cast<int>(reports.size());

        ASSERT_EQ(IntegrityCheck(file), "ok") << "round " << round;
        // The write in flight at the kill may have been committed, as a whole, or not at all.
        State withInFlight = model;
        Apply(withInFlight, next);
        wk::Log::Capture capture;
        wk::Prefs store(file);
        ASSERT_TRUE(capture.Lines().empty()) << capture.Lines()[0];
        const State now = Dump(store);
        if (now == withInFlight) {
            model = withInFlight;
            ++next;
        } else {
            ASSERT_EQ(now, model) << "round " << round << ", write " << next;
        }
    }
    // Most rounds must have got writes done, or the test tested little.
    EXPECT_GT(reportedTotal, kRounds);
}

}  // namespace
