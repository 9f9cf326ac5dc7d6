#pragma once
// The phone's achievements and leaderboard service, played on this machine. Sign-in ends the way
// the settings say (games.signIn: "succeeds", "fails", "cancelled" or "slow") after
// games.signInDelay seconds (games.slowDelay for "slow"); the achievement list comes from
// games.achievements ("id=Title" items separated by commas); scores are kept in the preference
// store, a short best-first list per board, so the leaderboard panel shows the player's best
// results. Every completion is delivered on the main loop, in a later frame, as the phone's service
// would.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/subsystem.h"

namespace wk {

class Engine;
class GameObject;

enum class SignInOutcome { Succeeds, Fails, Cancelled, Slow };

struct ServiceAchievement {
    std::string id;
    std::string title;  // what the service's own screen calls it
};

struct GamesSettings {
    SignInOutcome signIn = SignInOutcome::Succeeds;
    double signInDelay = 0.6;  // seconds of real time
    double slowDelay = 8;
    double loadDelay = 0.3;
    std::vector<ServiceAchievement> achievements;
    std::string leaderboard;  // the board a panel opens on without an id

    // games.* of the service settings; an unknown sign-in outcome is logged and "succeeds" kept.
    static GamesSettings FromConfig(Engine& engine);
};

struct AchievementRecord {
    std::string id;
    bool completed = false;
    double percentCompleted = 0;
};

class GamesPlatform final : public Subsystem {
  public:
    // Scores a board keeps for its panel.
    static constexpr std::size_t kKeptScores = 8;

    explicit GamesPlatform(Engine& engine);
    ~GamesPlatform() override;

    static GamesPlatform& Of(Engine& engine);
    // The outcome text of the settings: "succeeds", "fails", "cancelled", "slow".
    static bool ParseOutcome(const std::string& text, SignInOutcome& out);

    // Read from the service settings on first use unless set.
    const GamesSettings& settings();
    void SetSettings(GamesSettings settings);

    bool SignedIn() const { return signedIn_; }
    // One attempt at a time: a request while one runs gets the running one's result.
    void SignIn(std::function<void(bool)> done);
    void LoadAchievements(std::function<void(std::vector<AchievementRecord>)> done);
    void ReportScore(std::int64_t score, const std::string& board, std::function<void(bool)> done);
    // The board's kept scores, best first.
    std::vector<std::int64_t> Scores(const std::string& board) const;

    // The service's own screens, drawn over the game until closed. Not signed in: nothing opens.
    void ShowAchievements();
    void ShowLeaderboard(const std::string& board);
    GameObject* panel() const { return panel_.get(); }

    // Delivers the completions whose time has come.
    void Animate(Engine& engine, double gameDt, double realDt) override;

  private:
    struct Pending {
        double due;
        std::function<void()> fn;
    };
    void Later(double seconds, std::function<void()> fn);
    GameObject* OpenPanel(const std::string& title, const std::vector<std::string>& rows);
    static std::string BoardKey(const std::string& board);

    Engine& engine_;
    std::optional<GamesSettings> settings_;
    bool signedIn_ = false;
    bool signingIn_ = false;
    std::vector<std::function<void(bool)>> signInWaiters_;
    std::vector<Pending> pending_;
    Handle<GameObject> panel_;
};

}  // namespace wk
