/*
 * Pins down the integer draws of wk::Random: which values a range may give, what a range holding
 * no values gives, and that a seed fixes the sequence that follows. Each run of draws moves a
 * generator on, so the tests collect draws in order into vectors and compare whole runs.
 */
#include "platform/device/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <thread>
#include <vector>

namespace {

std::vector<int> Draws(wk::Random& r, int n, int min, int max) {
    std::vector<int> v;
    for (int i = 0; i < n; ++i) v.push_back(r.Range(min, max));
    return v;
}

TEST(Random, RangeStaysInsideTheHalfOpenInterval) {
    const struct {
        int min, max;
        bool everyValue;  // small enough that every value must appear
    } cases[] = {
        {0, 2, true},
        {0, 10, true},
        {-5, 5, true},
        {3, 4, true},
        {-100, -90, true},
        {0, 1000000, false},
        {INT_MIN, INT_MAX, false},
        {INT_MIN, INT_MIN + 3, true},
        {INT_MAX - 3, INT_MAX, true},
    };
    // One generator serves every case. Its fixed seed makes a failure repeat, but adding or moving
    // a case can change the draws of those after it.
    wk::Random r(7);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "[" << c.min << ", " << c.max << ")");
        std::set<int> seen;
        for (int v : Draws(r, 20000, c.min, c.max)) {
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            seen.insert(v);
        }
        if (c.everyValue) {
            // The subtraction is done in int and would overflow for INT_MIN to INT_MAX, so that
            // case must keep everyValue false.
            EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.max - c.min));
        }
    }
}

TEST(Random, EmptyOrReversedRangeGivesMin) {
    wk::Random r(1);
    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_EQ(r.Range(7, 3), 7);
    EXPECT_EQ(r.Range(INT_MAX, INT_MIN), INT_MAX);
}

TEST(Random, SeedRepeatsTheSequence) {
    wk::Random a(42), b(42), c(43);
    const auto first = Draws(a, 1000, 0, 1000);
    EXPECT_EQ(first, Draws(b, 1000, 0, 1000));
    EXPECT_NE(first, Draws(c, 1000, 0, 1000));
    a.Seed(42);
    EXPECT_EQ(first, Draws(a, 1000, 0, 1000));
}

TEST(Random, SequenceIsFixedAcrossBuilds) {
    // Recorded replays depend on these exact draws; a change here breaks them.
    wk::Random r(2024);
    EXPECT_EQ(Draws(r, 8, 0, 100), (std::vector<int>{74, 69, 81, 14, 12, 77, 16, 5}));
}

TEST(Random, EachThreadHasItsOwnSource) {
    wk::Random& mine = wk::Random::ThisThread();
    mine.Seed(5);
    auto draws = Draws(mine, 5, 0, 1000);
    std::thread([] {
        wk::Random::ThisThread().Seed(99);
        Draws(wk::Random::ThisThread(), 5, 0, 1000);
    }).join();
    // Five draws before the thread and five after must equal ten unbroken ones from seed 5. The
    // join above ensures the other thread has already seeded and drawn.
    const auto more = Draws(mine, 5, 0, 1000);  // unaffected by the other thread
    draws.insert(draws.end(), more.begin(), more.end());
    wk::Random fresh(5);
    EXPECT_EQ(draws, Draws(fresh, 10, 0, 1000));
}

}  // namespace
