// Each engine has a preference store of its own, so engines on several threads (the solver's)
// never share one.
#include <gtest/gtest.h>

#include <barrier>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/engine.h"
#include "platform/prefs/prefs.h"
#include "platform/prefs_test_support.h"

namespace {

using namespace prefstest;

TEST_F(Prefs, TheDefaultStoreIsTheCurrentEnginesOwn) {
    wk::Prefs& own = wk::Prefs::Default();  // no engine: the thread's own store
    own.SetInt("a", 1);
    {
        wk::Engine outer;
        ASSERT_EQ(&wk::Prefs::Default(), &outer.prefs());
        EXPECT_FALSE(outer.prefs().Persistent());  // memory only until a file is opened in it
        EXPECT_FALSE(outer.prefs().HasKey("a"));
        outer.prefs().SetInt("a", 2);
        {
            wk::Engine inner;  // a level run inside a test
            ASSERT_EQ(&wk::Prefs::Default(), &inner.prefs());
            EXPECT_FALSE(wk::Prefs::Default().HasKey("a"));
            wk::Prefs::OpenDefault(file);
            EXPECT_TRUE(inner.prefs().Persistent());
            wk::Prefs::Default().SetInt("a", 3);
        }
        EXPECT_EQ(&wk::Prefs::Default(), &outer.prefs());
        EXPECT_EQ(wk::Prefs::Default().GetInt("a"), 2);
    }
    EXPECT_EQ(&wk::Prefs::Default(), &own);
    EXPECT_EQ(own.GetInt("a"), 1);
    own.DeleteAll();
    EXPECT_EQ(Dump(wk::Prefs(file)), (State{{"a", 3}}));
}

// Engines on two threads write the same keys at the same time, one of them into a file; neither
// sees the other's values. (Run under the sanitizers, any shared state would also show there.)
TEST_F(Prefs, EnginesOnTwoThreadsNeverSeeEachOthersWrites) {
    constexpr int kWrites = 300;
    std::barrier meet(2);
    std::vector<const wk::Prefs*> stores(2);
    std::vector<std::string> failures(2);
    auto run = [&](int who) {
        wk::Engine engine;
        if (who == 0) wk::Prefs::OpenDefault(file);
        wk::Prefs& store = wk::Prefs::Default();
        stores[who] = &store;
        meet.arrive_and_wait();
        for (int i = 0; i < kWrites; ++i) {
            store.SetInt("shared", who * 1000 + i);
            store.SetString("owner", std::to_string(who));
            if (store.GetInt("shared") != who * 1000 + i ||
                store.GetString("owner") != std::to_string(who))
                failures[who] = "saw the other thread's write at " + std::to_string(i);
        }
        meet.arrive_and_wait();
        if (store.Keys() != std::vector<std::string>{"owner", "shared"} ||
            store.GetInt("shared") != who * 1000 + kWrites - 1)
            failures[who] = "ended with the other thread's values";
    };
    std::thread first(run, 0), second(run, 1);
    first.join();
    second.join();
    EXPECT_NE(stores[0], stores[1]);
    EXPECT_EQ(failures[0], "");
    EXPECT_EQ(failures[1], "");
    EXPECT_EQ(Dump(wk::Prefs(file)), (State{{"owner", std::string("0")}, {"shared", kWrites - 1}}));
}

}  // namespace
