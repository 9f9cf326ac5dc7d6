/*
 * Answers each request to the games service through one queue: Later stamps a callback with a due
 * time on the engine's real-time clock, and Animate runs the callbacks whose time has come.
 * Signing in gates the rest; without it the achievement list comes back empty, a score is turned
 * down and the panels stay shut. The settings are read once, on first need, and a SetSettings
 * before that means the config is not read at all. Scores live as comma-separated text in the
 * preference store, which ReportScore rewrites and both Scores and the leaderboard panel read
 * back.
 */
#include "platform/sdk/games_platform.h"

#include <algorithm>
#include <sstream>

#include "platform/core/engine.h"
#include "platform/core/load_error.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/prefab.h"
#include "platform/prefs/prefs.h"
#include "platform/sdk/games_panel.h"
#include "platform/sdk/services.h"

namespace wk {

namespace {

// Strips spaces only, not tabs. For a string of nothing but spaces the first erase gets npos and
// empties it; npos + 1 then wraps to 0, and erasing from 0 of an empty string is valid.
std::string Trimmed(std::string s) {
    s.erase(0, s.find_first_not_of(' '));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// "id=Title,id=Title"; an item without a title is shown by its id.
std::vector<ServiceAchievement> ParseAchievements(const std::string& text) {
    std::vector<ServiceAchievement> list;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        // The first '=' splits the item, so "a=b=c" gives the id "a" and the title "b=c". Without
        // one, eq is npos and substr takes the whole item as the id.
        std::size_t eq = item.find('=');
        std::string id = Trimmed(item.substr(0, eq));
        std::string title = eq == std::string::npos ? id : Trimmed(item.substr(eq + 1));
        // A trailing comma or an item such as "=Title" leaves an empty id and is skipped; repeated
        // ids are kept.
        if (!id.empty()) list.push_back({id, title});
    }
    return list;
}

}  // namespace

// The match is exact, case included. On failure `out` is left untouched, and FromConfig relies on
// that to keep its default.
bool GamesPlatform::ParseOutcome(const std::string& text, SignInOutcome& out) {
    static const std::pair<const char*, SignInOutcome> kNames[] = {
        {"succeeds", SignInOutcome::Succeeds},
        {"fails", SignInOutcome::Fails},
        {"cancelled", SignInOutcome::Cancelled},
        {"slow", SignInOutcome::Slow}};
    for (auto& [name, outcome] : kNames)
        if (text == name) {
            out = outcome;
            return true;
        }
    return false;
}

GamesSettings GamesSettings::FromConfig(Engine& engine) {
    const ServiceConfig& config = Services::Of(engine).config();
    GamesSettings s;
    std::string outcome = config.String("games", "signIn", "succeeds");
    if (!GamesPlatform::ParseOutcome(outcome, s.signIn))
        Log::Write("games.signIn \"" + outcome +
                   "\" is none of succeeds, fails, cancelled, slow; it succeeds");
    // The struct's own initial values serve as the fallbacks, and the clamp bounds what the config
    // gives: a signInDelay of 90 becomes 60. loadDelay is not read here.
    s.signInDelay = std::clamp(config.Double("games", "signInDelay", s.signInDelay), 0.0, 60.0);
    s.slowDelay = std::clamp(config.Double("games", "slowDelay", s.slowDelay), 0.0, 600.0);
    s.achievements = ParseAchievements(config.String("games", "achievements"));
    s.leaderboard = config.String("games", "leaderboard");
    return s;
}

GamesPlatform::GamesPlatform(Engine& engine) : engine_(engine) {}
GamesPlatform::~GamesPlatform() = default;

GamesPlatform& GamesPlatform::Of(Engine& engine) {
    return engine.Service<GamesPlatform>();
}

const GamesSettings& GamesPlatform::settings() {
    // The reference returned points into settings_, so a later SetSettings changes what its holder
    // sees.
    if (!settings_) settings_ = GamesSettings::FromConfig(engine_);
    return *settings_;
}

void GamesPlatform::SetSettings(GamesSettings settings) {
    settings_ = std::move(settings);
}

void GamesPlatform::Later(double seconds, std::function<void()> fn) {
    // Never in the calling frame: callers may still be setting up what the completion reads.
    pending_.push_back({engine_.time().realtime + std::max(seconds, 0.0), std::move(fn)});
}

void GamesPlatform::Animate(Engine&, double, double) {
    double now = engine_.time().realtime;
    // Due callbacks are moved out before the first one runs, because a callback may call Later,
    // and growing pending_ during the walk would invalidate the iterator. They run in the order
    // they were queued, not by due time, and whatever they queue waits for the next call, even
    // with a delay of 0.
    std::vector<Pending> due;
    for (auto it = pending_.begin(); it != pending_.end();)
        if (it->due <= now) {
            due.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    for (Pending& p : due) p.fn();
}

void GamesPlatform::SignIn(std::function<void(bool)> done) {
    // Queued before the state is looked at, so a caller is answered whether it starts an attempt,
    // joins one or is signed in already. An empty `done` can still start an attempt.
    if (done) signInWaiters_.push_back(std::move(done));
    if (signingIn_) return;
    if (signedIn_) {
        // Two calls made before the next Animate queue two of these; the first answers both
        // waiters and the second finds the list empty.
        Later(0, [this] {
            auto waiters = std::move(signInWaiters_);
            signInWaiters_.clear();
            for (auto& w : waiters) w(true);
        });
        return;
    }
    signingIn_ = true;
    const GamesSettings& s = settings();
    // Copied into the completion, so a SetSettings during the wait does not alter the attempt
    // under way.
    SignInOutcome outcome = s.signIn;
    double delay = outcome == SignInOutcome::Slow ? s.slowDelay : s.signInDelay;
    Later(delay, [this, outcome] {
        // Cleared before the waiters run, so a waiter told of a failure can call SignIn again and
        // start a new attempt.
        signingIn_ = false;
        // "slow" ends in success like "succeeds"; only the delay differs, 8 s against 0.6 s by
        // default.
        signedIn_ = outcome == SignInOutcome::Succeeds || outcome == SignInOutcome::Slow;
        // The list is taken out first: a waiter that calls SignIn adds to signInWaiters_, not to
        // the vector being walked here.
        auto waiters = std::move(signInWaiters_);
        signInWaiters_.clear();
        for (auto& w : waiters) w(signedIn_);
    });
}

void GamesPlatform::LoadAchievements(std::function<void(std::vector<AchievementRecord>)> done) {
    std::vector<AchievementRecord> records;
    // The sign-in state counts at the time of the call; signing in during loadDelay does not fill
    // a list already on its way.
    if (signedIn_)
        for (const ServiceAchievement& a : settings().achievements)
            records.push_back({a.id, false, 0});
    Later(settings().loadDelay, [done = std::move(done), records = std::move(records)] {
        if (done) done(records);
    });
}

// Shared by the reader and the writer of a board; changing the prefix would leave the scores
// already stored out of reach.
std::string GamesPlatform::BoardKey(const std::string& board) {
    return "games.board." + board;
}

std::vector<std::int64_t> GamesPlatform::Scores(const std::string& board) const {
    std::vector<std::int64_t> scores;
    std::stringstream in(engine_.prefs().GetString(BoardKey(board)));
    std::string item;
    // The list is ours, but the store is the player's file: anything unreadable is dropped.
    while (std::getline(in, item, ',') && scores.size() < kKeptScores) {
        try {
            std::size_t used = 0;
            std::int64_t v = std::stoll(item, &used);
            // stoll stops at the first character it cannot use: "12abc" gives 12 with `used` 2 of
            // 5, so the item is dropped. Text with no number, or one out of range, throws and is
            // dropped too.
            if (used == item.size()) scores.push_back(v);
        } catch (const std::exception&) {
        }
    }
    // Sorting through reverse iterators puts the highest first, whatever order the stored text
    // had.
    std::sort(scores.rbegin(), scores.rend());
    return scores;
}

void GamesPlatform::ReportScore(std::int64_t score, const std::string& board,
                                std::function<void(bool)> done) {
    // The score is stored during this call and only the answer waits, so Scores shows it at once.
    bool ok = signedIn_ && !board.empty();
    if (ok) {
        std::vector<std::int64_t> scores = Scores(board);
        scores.push_back(score);
        std::sort(scores.rbegin(), scores.rend());
        // With 8 kept and a lowest of 40, a new 30 is the ninth and is cut off here, yet the
        // report still succeeds.
        if (scores.size() > kKeptScores) scores.resize(kKeptScores);
        std::string text;
        for (std::int64_t v : scores) text += (text.empty() ? "" : ",") + std::to_string(v);
        ok = engine_.prefs().SetString(BoardKey(board), text);
    }
    Later(settings().loadDelay, [done = std::move(done), ok] {
        if (done) done(ok);
    });
}

GameObject* GamesPlatform::OpenPanel(const std::string& title,
                                     const std::vector<std::string>& rows) {
    // The old panel is given up before the new one is made, so a prefab that fails to load leaves
    // no panel open.
    if (GameObject* old = panel_.get()) engine_.Destroy(old);
    GameObject* panel = nullptr;
    try {
        panel = engine_.Instantiate(PrefabRef{"GamesPanel"}, {0, 0});
    } catch (const LoadError& e) {
        Log::Write(std::string("The games service panel cannot open: ") + e.what());
        return nullptr;
    }
    if (!panel) return nullptr;
    engine_.DontDestroyOnLoad(*panel);
    if (GamesPanel* p = panel->GetComponent<GamesPanel>()) p->Fill(title, rows);
    panel_ = panel;
    return panel;
}

void GamesPlatform::ShowAchievements() {
    if (!signedIn_) return;
    std::vector<std::string> rows;
    // Nothing reports progress to the service (the game counts on the device), so 0% each.
    for (const ServiceAchievement& a : settings().achievements) rows.push_back(a.title + "\t0%");
    OpenPanel("Achievements", rows);
}

void GamesPlatform::ShowLeaderboard(const std::string& board) {
    if (!signedIn_) return;
    std::vector<std::string> rows;
    int place = 1;
    // A row reads "#1  You", a tab, then the score. Equal scores get successive places, not a
    // shared one.
    for (std::int64_t v : Scores(board.empty() ? settings().leaderboard : board))
        rows.push_back("#" + std::to_string(place++) + "  You\t" + std::to_string(v));
    OpenPanel("Leaderboard", rows);
}

}  // namespace wk
