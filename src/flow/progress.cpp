/*
 * Level results live in the preference store as single integers, and the star and score totals are
 * worked out from them and held in memory. Setting up a stage and saving a result build a key for
 * each integer and write inside a batch; reads for the totals and the open count go through
 * LoadLevel, which builds the same keys. The totals are not adjusted by differences: Init and
 * SaveLevel recount all four stages from the store. Init therefore has to run before TotalStars
 * and TotalScore reflect what is stored.
 */
#include "flow/progress.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/core/log.h"
#include "platform/prefs/prefs.h"

namespace {

// Loops run past the 30 levels of a stage: 45 for the totals, 100 for the open count.
constexpr int kTotalsLevels = 45;
// Passes the 30 levels on purpose: finishing level 30 writes an open flag for level 31, and
// AvailableLevel counts it.
constexpr int kOpenCountLevels = 100;

constexpr std::string_view kOpen = "_openLevel";
constexpr std::string_view kStar[3] = {"_star1Level", "_star2Level", "_star3Level"};
constexpr std::string_view kBestScore = "_bestScoreLevel";
constexpr std::string_view kCoins = "_coinsLevel";
constexpr std::string_view kCollectedCoins = "_collectedCoinsLevel";

bool DebugModeOff() {
    return false;
}

// Looked up again on each call instead of being kept, because the default store belongs to the
// current engine.
wk::Prefs& Store() {
    return wk::Prefs::Default();
}

// "stage_" + stage + suffix + level, built on the stack: the selection screens read 120 entries
// a frame. 64-bit numbers, so level + 1 cannot overflow.
class Key {
  public:
    // Key(2, "_star1Level", 7) gives "stage_2_star1Level7". to_chars writes no terminating zero,
    // so the length is taken from where the last write ended.
    Key(std::int64_t stage, std::string_view suffix, std::int64_t level) {
        char* p = Append(text_, "stage_");
        p = std::to_chars(p, std::end(text_), stage).ptr;
        p = Append(p, suffix);
        size_ = static_cast<std::size_t>(std::to_chars(p, std::end(text_), level).ptr - text_);
    }
    // The view points into this object's own buffer, so it must not outlive the Key. A temporary
    // Key passed as an argument lives until the call returns.
    operator std::string_view() const { return {text_, size_}; }

  private:
    static char* Append(char* p, std::string_view s) { return std::copy(s.begin(), s.end(), p); }
    char text_[64];  // "stage_" + two 20-digit numbers + the longest suffix fit
    std::size_t size_;
};

// Sums kept in 32 bits, as stored files and callers expect, but never wrapped around.
int Saturate(std::int64_t v) {
    // The clamp runs in 64 bits before narrowing: 2147483648 becomes 2147483647, not a negative
    // number.
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

}  // namespace

// Replaceable at run time. Init also accepts a null pointer here and takes it as debug mode off.
bool (*Progress::debugModeSource)() = DebugModeOff;

void Progress::Init() {
    wk::Prefs& prefs = Store();
    // Relies on an absent key reading as 0, so an empty store counts as a first start.
    if (prefs.GetInt("started") == 0) {
        wk::Log::Write("Init Start Progress");
        // One transaction: a first start cut short must not leave "started" set over stages
        // that never got their records (their level 1 would stay closed for good).
        prefs.Batch([&] {
            prefs.SetInt("started", 1);
            prefs.SetInt("rated", 0);
            prefs.SetInt("rated_s", 0);
            for (int stage = 1; stage <= kStages; ++stage) InitStage(stage);
        });
    }
    totalStars = {};
    // CalculateScore adds to totalScore, so without this reset a second Init would count every
    // score twice. CalculateStars overwrites its slot instead.
    totalScore = 0;
    for (int stage = 1; stage <= kStages; ++stage) CalculateScore(stage);
    for (int stage = 1; stage <= kStages; ++stage) CalculateStars(stage);
    if (debugModeSource && debugModeSource()) OpenAllProgress();
}

void Progress::OpenAllProgress() {
    wk::Log::Write("Open all levels");
    Store().Batch([] {
        for (int stage = 1; stage <= kStages; ++stage) OpenStage(stage);
    });
}

void Progress::InitStage(int stage) {
    WriteStage(stage, false);
}

void Progress::OpenStage(int stage) {
    WriteStage(stage, true);
}

// Both set-up paths end here and differ only in the open flags: InitStage leaves level 1 open and
// 2 to 30 closed, OpenStage opens all 30. Writes are unconditional and earlier stars and best
// scores are lost, so callers wrap the stages in a batch.
void Progress::WriteStage(int stage, bool allOpen) {
    wk::Prefs& prefs = Store();
    for (int level = 1; level <= kStageSize; ++level) {
        // The condition groups as (allOpen || level == 1), so level 1 is open in either mode.
        prefs.SetInt(Key(stage, kOpen, level), allOpen || level == 1 ? 1 : 0);
        for (std::string_view star : kStar) prefs.SetInt(Key(stage, star, level), 0);
        prefs.SetInt(Key(stage, kBestScore, level), 0);
        prefs.SetInt(Key(stage, kCollectedCoins, level), 0);
    }
}

void Progress::Clear() {
    wk::Log::Write("Progress Cleared");
    // Cut short after the deletion, the next start finds an empty store: a first start.
    Store().DeleteAll();
    // With "started" gone, Init takes its first-start branch, and its recount also brings the
    // totals in memory back to 0.
    Init();
}

// The open flag goes to the level after the one played, while stars, score and coins go to the
// level itself. The latter are merged with what is stored, so a poorer replay cannot lower them.
void Progress::SaveLevel(int stage, int level, bool open, const std::array<int, 3>& stars,
                         int bestScore, int coins) {
    wk::Prefs& prefs = Store();
    // One transaction: a process killed half-way must not leave half a result.
    const bool saved = prefs.Batch([&] {
        prefs.SetInt(Key(stage, kOpen, std::int64_t{level} + 1), open ? 1 : 0);
        for (int k = 0; k < 3; ++k) {
            const Key star(stage, kStar[k], level);
            // Stored flags 1 0 0 merged with new stars 0 1 0 end as 1 1 0.
            if (prefs.GetInt(star) != 1) prefs.SetInt(star, stars[static_cast<std::size_t>(k)]);
        }
        const Key score(stage, kBestScore, level);
        // A stored 500 survives a new 420, and a tie writes nothing.
        if (prefs.GetInt(score) < bestScore) prefs.SetInt(score, bestScore);
        const Key coinsKey(stage, kCoins, level);
        if (prefs.GetInt(coinsKey) < coins) prefs.SetInt(coinsKey, coins);
    });
    // Said only once the result is in the file: what a run cut short may count on finding.
    if (saved && prefs.Persistent()) {
        std::string line =
            "Saved level " + std::to_string(stage) + "-" + std::to_string(level) + ": stars";
        // Read back from the store, not from the argument, so the line shows the merged flags,
        // stars from earlier runs included.
        for (int k = 0; k < 3; ++k)
            line += prefs.GetInt(Key(stage, kStar[k], level)) == 1 ? " 1" : " 0";
        wk::Log::Write(line);
    }
    // Zeroed first because each CalculateScore call adds its stage to the running total.
    totalScore = 0;
    for (int s = 1; s <= kStages; ++s) CalculateScore(s);
    for (int s = 1; s <= kStages; ++s) CalculateStars(s);
}

// Maps the value name to a suffix and does one read, so LoadLevel(3, 12, "star2") reads
// "stage_3_star2Level12". Stage and level are not range-checked; the loops past level 30 count on
// absent records reading as 0.
int Progress::LoadLevel(int stage, int level, std::string_view value) {
    std::string_view suffix;
    if (value == "open") {
        if (level == 0) return 1;
        suffix = kOpen;
    } else if (value == "star1") {
        suffix = kStar[0];
    } else if (value == "star2") {
        suffix = kStar[1];
    } else if (value == "star3") {
        suffix = kStar[2];
    } else if (value == "score") {
        suffix = kBestScore;
    } else if (value == "coins") {
        suffix = kCoins;
    } else {
        return 0;
    }
    return Store().GetInt(Key(stage, suffix, level));
}

// Adds one stage to totalScore, so a recount needs a zeroed total and exactly one call for each
// stage. The sum is saturated after each stage.
void Progress::CalculateScore(int stage) {
    std::int64_t sum = totalScore;
    for (int level = 1; level <= kTotalsLevels; ++level) sum += LoadLevel(stage, level, "score");
    totalScore = Saturate(sum);
}

// Replaces this stage's slot, so it can be repeated freely. The stage must be 1 to kStages, since
// it indexes the array unchecked. Widening the first star makes the additions after it run in 64
// bits too.
void Progress::CalculateStars(int stage) {
    std::int64_t sum = 0;
    for (int level = 1; level <= kTotalsLevels; ++level)
        sum += std::int64_t{LoadLevel(stage, level, "star1")} + LoadLevel(stage, level, "star2") +
               LoadLevel(stage, level, "star3");
    totalStars[static_cast<std::size_t>(stage - 1)] = Saturate(sum);
}

int Progress::TotalStars(int stage) {
    if (stage == 0) {
        std::int64_t sum = 0;
        for (int stars : totalStars) sum += stars;
        return Saturate(sum);
    }
    // Must come before the indexing: stage - 1 is cast to an unsigned type, so a negative stage
    // would become a huge index.
    if (stage < 1 || stage > kStages) return 0;
    return totalStars[static_cast<std::size_t>(stage - 1)];
}

int Progress::TotalScore() {
    return totalScore;
}

// Counts open flags and does not look for the highest one: levels 1, 2 and 4 open give 3.
int Progress::AvailableLevel(int stage) {
    int count = 0;
    for (int level = 1; level <= kOpenCountLevels; ++level)
        if (LoadLevel(stage, level, "open") == 1) ++count;
    return count;
}

bool Progress::Rated() {
    return Store().GetInt("rated") == 1;
}

void Progress::Rated(bool value) {
    Store().SetInt("rated", value ? 1 : 0);
}

int Progress::RatedSkiped() {
    return Store().GetInt("rated_s");
}

void Progress::RatedSkiped(int value) {
    Store().SetInt("rated_s", value);
}

std::string Progress::Lang() {
    return Store().GetString("lang");
}

void Progress::Lang(std::string_view value) {
    Store().SetString("lang", value);
}

bool Progress::GetAward(int i) {
    return Store().GetInt("award" + std::to_string(i)) == 1;
}

void Progress::SetAward(int i) {
    Store().SetInt("award" + std::to_string(i), 1);
}

void Progress::SetCounter(std::string_view name) {
    wk::Prefs& prefs = Store();
    // Widened before adding, so a counter at 2147483647 stays there. The name is used as the key
    // unchanged, so counters share one namespace with "rated" and the level records.
    prefs.SetInt(name, Saturate(std::int64_t{prefs.GetInt(name)} + 1));
}

int Progress::GetCounter(std::string_view name) {
    return Store().GetInt(name);
}
