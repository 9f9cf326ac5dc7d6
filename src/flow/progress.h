#pragma once
// Play progress: the level records of the four stages in the preference store (the current
// engine's, wk::Prefs::Default()), the schema a first start writes, and the star and score totals
// kept in memory. All static; no instances.
//
// A level record is six integers under "stage_<stage><suffix><level>", suffixes "_openLevel",
// "_star1Level", "_star2Level", "_star3Level", "_bestScoreLevel", "_coinsLevel"; stage set-up also
// writes "_collectedCoinsLevel" = 0, which nothing reads. Stored files rely on these names.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class Progress {
  public:
    Progress() = delete;

    static constexpr int kStages = 4;
    static constexpr int kStageSize = 30;

    // First start: writes "started", "rated", "rated_s" and every stage's records; then rebuilds
    // the totals. In debug mode it then opens every level (after the totals, as the game has it).
    static void Init();
    // Opens every level of the four stages, which also zeroes their stars and best scores.
    static void OpenAllProgress();
    // Deletes every key of the store, other parts' settings included, then runs Init.
    static void Clear();

    // A finished level: opens level + 1 (with open), adds stars (a flag already 1 stays 1), keeps
    // the larger best score and coins, then rebuilds the totals. The keys are written in one
    // transaction, so a result is saved whole or not at all.
    static void SaveLevel(int stage, int level, bool open, const std::array<int, 3>& stars,
                          int bestScore, int coins);
    // value: "open" (level 0 always answers 1), "star1", "star2", "star3", "score", "coins";
    // any other value answers 0.
    static int LoadLevel(int stage, int level, std::string_view value);

    // 0: stars of all stages; 1-4: stars of that stage; anything else answers 0.
    static int TotalStars(int stage);
    static int TotalScore();
    // Open levels of the stage among levels 1-100, a level 31 opened by level 30 included.
    static int AvailableLevel(int stage);

    static bool Rated();  // "rated" reads 1
    static void Rated(bool value);
    static int RatedSkiped();  // "rated_s"
    static void RatedSkiped(int value);
    static std::string Lang();  // "lang"
    static void Lang(std::string_view value);

    static bool GetAward(int i);  // "award" + i reads 1
    static void SetAward(int i);
    static void SetCounter(std::string_view name);  // adds 1 to the integer under name
    static int GetCounter(std::string_view name);

    // Where Init reads the game manager's debugMode. Off until the game manager points it at
    // itself: Progress::debugModeSource = [] { return GameManager::instance.debugMode; };
    static bool (*debugModeSource)();

  private:
    static void InitStage(int stage);
    static void OpenStage(int stage);
    static void WriteStage(int stage, bool allOpen);
    static void CalculateScore(int stage);
    static void CalculateStars(int stage);

    // Per thread, like the store they are counted from (each engine's own).
    static inline thread_local std::array<int, kStages> totalStars{};
    static inline thread_local std::int32_t totalScore = 0;
};
