/*
 * Turns a search of one level into measures, stores them as JSON, reads them back with checks, and
 * describes them in text. Measure first replays the level's stored solution, then runs Solve,
 * using the stored win to spare deeper searches, and finally plays the script that taps
 * everything. The fewest taps are given only where the searched depth proves them. ToJson and
 * FromJson must agree on keys and on the shape of the tallies.
 */
#include "level/runner/solver_report.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace {

std::string Percent(double share) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f%%", share * 100);
    return buf;
}

std::string Plural(long n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A whole number in 0..most at `key`, or a message.
bool ReadCount(const nlohmann::json& j, const char* key, long most, long& out, std::string& error) {
    // The order matters: the key must exist before it is indexed, and be an integer before it is
    // read as one. On failure `out` keeps its value.
    if (!j.contains(key) || !j[key].is_number_integer() || j[key].get<long long>() < 0 ||
        j[key].get<long long>() > most) {
        error =
            std::string("\"") + key + "\" is not a whole number from 0 to " + std::to_string(most);
        return false;
    }
    out = static_cast<long>(j[key].get<long long>());
    return true;
}

bool ReadFewest(const nlohmann::json& j, const char* key, std::optional<int>& out,
                std::string& error) {
    // Null stands for "not known" and leaves `out` empty. A missing key is different: it falls
    // through to ReadCount and is an error.
    if (j.contains(key) && j[key].is_null()) return true;
    long n = 0;
    if (!ReadCount(j, key, 64, n, error)) return false;
    out = static_cast<int>(n);
    return true;
}

bool ReadText(const nlohmann::json& j, const char* key, std::string& out, std::string& error) {
    // An absent text is accepted and `out` stays as it was; only a wrong type fails.
    if (!j.contains(key)) return true;
    if (!j[key].is_string()) {
        error = std::string("\"") + key + "\" is not a text";
        return false;
    }
    out = j[key].get<std::string>();
    return true;
}

}  // namespace

long LevelMeasures::Scripts() const {
    long n = 0;
    for (auto& t : tallies) n += t.scripts;
    return n;
}

long LevelMeasures::Wins() const {
    long n = 0;
    for (auto& t : tallies) n += t.wins;
    return n;
}

double LevelMeasures::WinShare() const {
    const long scripts = Scripts();
    // With nothing counted the share is 0 rather than a division by zero. 5 wins in 200 scripts
    // give 0.025.
    return scripts == 0 ? 0 : static_cast<double>(Wins()) / static_cast<double>(scripts);
}

// The ordered type keeps the keys in the order they are set here. `complete` is not written.
nlohmann::ordered_json LevelMeasures::ToJson() const {
    nlohmann::ordered_json j;
    j["grid"] = grid;
    j["horizon"] = horizon;
    j["settle"] = settle;
    j["maxTaps"] = maxTaps;
    j["wholeTaps"] = wholeTaps;
    j["tappables"] = tappables;
    j["searchedTaps"] = searchedTaps;
    // Written as null when unknown, which ReadFewest accepts.
    j["fewestTapsToWin"] = fewestTapsToWin ? nlohmann::ordered_json(*fewestTapsToWin) : nullptr;
    j["fewestTapsFor3Stars"] =
        fewestTapsFor3Stars ? nlohmann::ordered_json(*fewestTapsFor3Stars) : nullptr;
    j["shortestWin"] = shortestWin;
    j["threeStarWin"] = threeStarWin;
    nlohmann::ordered_json scripts = nlohmann::ordered_json::array(),
                           wins = nlohmann::ordered_json::array();
    for (auto& t : tallies) {
        scripts.push_back(t.scripts);
        // One triple per tap count, for wins with 1, 2 and 3 stars. Slot 0 is left out, and
        // FromJson rebuilds `wins` as the sum of the three.
        wins.push_back({t.winsWithStars[1], t.winsWithStars[2], t.winsWithStars[3]});
    }
    j["scripts"] = scripts;
    j["winsByStars"] = wins;
    // Rounded to four decimals: 1 win in 3 becomes 0.3333. It is derived from the tallies, so
    // FromJson does not read it.
    j["winShare"] = std::round(WinShare() * 10000) / 10000;
    j["tapEverything"] = tapEverything;
    j["tapEverythingStars"] = tapEverythingStars;
    return j;
}

// Stops at the first problem, with its message in `error` and no measures returned.
std::optional<LevelMeasures> LevelMeasures::FromJson(const nlohmann::json& j, std::string& error) {
    if (!j.is_object()) {
        error = "the measures are not an object";
        return std::nullopt;
    }
    LevelMeasures m;
    // The negated >= also turns down NaN, which a plain < 0 would let pass.
    for (const char* key : {"grid", "horizon", "settle"})
        if (!j.contains(key) || !j[key].is_number() || !(j[key].get<double>() >= 0)) {
            error = std::string("\"") + key + "\" is not a number of seconds";
            return std::nullopt;
        }
    m.grid = j["grid"].get<double>();
    m.horizon = j["horizon"].get<double>();
    m.settle = j["settle"].get<double>();
    long maxTaps = 0, wholeTaps = 0, tappables = 0, stars = 0, searched = 0;
    // The chain ends at the first failing read, so `error` names that key. The limits checked here
    // make the narrowing to int below lossless.
    if (!ReadCount(j, "maxTaps", 6, maxTaps, error) ||
        !ReadCount(j, "wholeTaps", 6, wholeTaps, error) ||
        !ReadCount(j, "tappables", 10000, tappables, error) ||
        !ReadCount(j, "searchedTaps", 6, searched, error) ||
        !ReadFewest(j, "fewestTapsToWin", m.fewestTapsToWin, error) ||
        !ReadFewest(j, "fewestTapsFor3Stars", m.fewestTapsFor3Stars, error) ||
        !ReadText(j, "shortestWin", m.shortestWin, error) ||
        !ReadText(j, "threeStarWin", m.threeStarWin, error) ||
        !ReadText(j, "tapEverything", m.tapEverything, error) ||
        !ReadCount(j, "tapEverythingStars", 3, stars, error))
        return std::nullopt;
    m.maxTaps = static_cast<int>(maxTaps);
    m.wholeTaps = static_cast<int>(wholeTaps);
    m.tappables = static_cast<int>(tappables);
    m.tapEverythingStars = static_cast<int>(stars);
    m.searchedTaps = static_cast<int>(searched);
    // A missing list becomes a null value, which fails the is_array test below, so both lists are
    // required.
    const auto& scripts = j.contains("scripts") ? j["scripts"] : nlohmann::json();
    const auto& wins = j.contains("winsByStars") ? j["winsByStars"] : nlohmann::json();
    if (!scripts.is_array() || !wins.is_array() || scripts.size() != wins.size() ||
        scripts.size() > 6) {
        error = "\"scripts\" and \"winsByStars\" are not two lists of the same length";
        return std::nullopt;
    }
    for (std::size_t k = 0; k < scripts.size(); ++k) {
        const std::string entry = " entry " + std::to_string(k + 1);
        if (!scripts[k].is_number_integer() || scripts[k].get<long long>() < 0) {
            error = "\"scripts\"" + entry + " is not a count";
            return std::nullopt;
        }
        TapTally t;
        t.scripts = static_cast<long>(scripts[k].get<long long>());
        // Turns false at the first bad entry and ends the loop, so the entries are indexed only
        // when there are exactly three.
        bool counts = wins[k].is_array() && wins[k].size() == 3;
        for (int s = 0; s < 3 && counts; ++s) {
            const auto& w = wins[k][static_cast<std::size_t>(s)];
            counts =
                w.is_number_integer() && w.get<long long>() >= 0 && w.get<long long>() <= t.scripts;
            if (counts) t.winsWithStars[s + 1] = static_cast<long>(w.get<long long>());
        }
        t.wins = t.winsWithStars[1] + t.winsWithStars[2] + t.winsWithStars[3];
        // Each count may fit while the sum does not: 10 scripts with wins 6, 6, 0 pass the loop
        // but add up to 12, and are refused.
        if (!counts || t.wins > t.scripts) {
            error = "\"winsByStars\"" + entry + " is not three counts within the scripts";
            return std::nullopt;
        }
        m.tallies.push_back(t);
    }
    return m;
}

// Taps each object once, in the given order, one step apart. The first tap comes after one step,
// not at 0; the third at three steps.
TapScript TapEverythingScript(const std::vector<std::string>& tappables) {
    TapScript s;
    for (std::size_t i = 0; i < tappables.size(); ++i)
        s.taps.push_back(
            {kTapEverythingStep * static_cast<double>(i + 1), tappables[i], false, {}});
    return s;
}

namespace {

// The fewest taps known: the grid's answer or the stored script's, whichever is fewer, as long
// as every script with fewer taps was searched.
void Fewest(const std::optional<RunResult>& found, const std::optional<RunResult>& stored,
            int searched, std::optional<int>& count, std::string& script) {
    const RunResult* best = nullptr;
    // The strict comparison keeps the grid's script when both have the same number of taps.
    for (const auto* r : {found ? &*found : nullptr, stored ? &*stored : nullptr})
        if (r && (!best || r->taps.taps.size() < best->taps.taps.size())) best = r;
    // With every script of up to 2 taps searched, a 3-tap win is proven fewest, but a 4-tap one is
    // not, since a 3-tap win could exist. Then count and script are left untouched.
    if (!best || static_cast<int>(best->taps.taps.size()) > searched + 1) return;
    count = static_cast<int>(best->taps.taps.size());
    script = best->taps.ToText();
}

}  // namespace

LevelMeasures Measure(const LevelRunner& runner, const MeasureSettings& settings,
                      SolveResult* search) {
    // The stored script is a win off the grid too: with it, a search of fewer taps that finds
    // nothing settles the fewest, and the deeper search is spared.
    std::optional<RunResult> storedWin, storedThree;
    std::string error;
    // The stored script counts only if it parses, has taps, has no presses and passes the runner's
    // target check. Otherwise the search goes on without it, and the parse error is not passed on.
    if (auto stored = TapScript::Parse(runner.StoredSolution(), error);
        stored && !stored->taps.empty() && !stored->HasPresses() &&
        runner.CheckTargets(*stored).empty()) {
        RunResult r = runner.Run(*stored);
        if (r.outcome == LevelOutcome::Kind::Win) storedWin = r;
        if (r.StarCount() == 3) storedThree = r;
    }
    // An absent run counts as 1048576 taps, far above any search depth, so it can't satisfy the <=
    // k tests below.
    auto taps = [](const std::optional<RunResult>& r) {
        return r ? static_cast<int>(r->taps.taps.size()) : 1 << 20;
    };

    SolveOptions o;
    o.grid = settings.grid;
    o.maxTaps = settings.maxTaps;
    o.wholeTaps = settings.wholeTaps;
    o.threads = settings.threads;
    o.timeLimit = settings.timeLimit;
    o.deeperTimeLimit = settings.deeperTimeLimit;
    o.settleSeconds = kMeasureSettleSeconds;
    o.latestTap = kMeasureLatestTap;
    o.progress = settings.progress;
    // Asked before the k-tap search, when all shorter depths are done. A stored win of k taps or
    // fewer is then enough, as searching k taps could not find a shorter one. Stopping leaves
    // searchedTaps at k - 1, which is just what Fewest needs to accept k taps. The search goes on
    // while either the win or the three-star win is still open.
    o.deeper = [&](int k, const SolveResult& sofar) {
        const bool win = sofar.shortest || taps(storedWin) <= k;
        const bool three =
            (sofar.bestStars && sofar.bestStars->StarCount() == 3) || taps(storedThree) <= k;
        return !(win && three);
    };
    SolveResult r = Solve(runner, o);

    LevelMeasures m;
    m.grid = settings.grid;
    m.horizon = r.horizon;
    m.maxTaps = settings.maxTaps;
    m.wholeTaps = settings.wholeTaps;
    m.tappables = static_cast<int>(r.tappables);
    m.tallies = r.tallies;
    // Solve clears this only when the overall time limit ends the search. A stop by
    // deeperTimeLimit still counts as complete, and searchedTaps tells how deep it got.
    m.complete = r.complete;
    m.searchedTaps = r.searchedTaps;
    Fewest(r.shortest, storedWin, r.searchedTaps, m.fewestTapsToWin, m.shortestWin);
    std::optional<RunResult> three;
    // The best run may have fewer stars, so it is passed on only when it has all three.
    if (r.bestStars && r.bestStars->StarCount() == 3) three = r.bestStars;
    Fewest(three, storedThree, r.searchedTaps, m.fewestTapsFor3Stars, m.threeStarWin);
    // The run length is the default of SolveOptions, as nothing above sets it; the shorter settle
    // limit is not applied to this run.
    RunResult all = runner.Run(TapEverythingScript(runner.Tappables()), o.runSeconds);
    m.tapEverything = all.OutcomeText();
    m.tapEverythingStars = all.StarCount();
    // Moved out last, because the lines above still read from it.
    if (search) *search = std::move(r);
    return m;
}

std::string DescribeMeasures(const LevelMeasures& m) {
    std::ostringstream s;
    char grid[96];
    // A horizon of 12 s with 3 s to settle reads "from 0 to 12 s (runs to 15 s)".
    std::snprintf(grid, sizeof grid, "taps every %g s from 0 to %g s (runs to %g s)", m.grid,
                  m.horizon, m.horizon + m.settle);
    s << "searched: " << grid << " on "
      << Plural(m.tappables, "tappable object", "tappable objects") << ", every script of up to "
      << Plural(m.searchedTaps, "tap", "taps") << " (search limit " << m.maxTaps << ")"
      << (m.complete ? "" : ", cut short by the time limit") << "\n";
    for (std::size_t k = 0; k < m.tallies.size(); ++k) {
        const TapTally& t = m.tallies[k];
        // Entry k holds the scripts of k + 1 taps.
        s << "  " << Plural(static_cast<long>(k + 1), "tap", "taps") << ": "
          << Plural(t.scripts, "script", "scripts") << ", " << t.wins << " win";
        if (t.wins > 0)
            s << " (1 star " << t.winsWithStars[1] << ", 2 stars " << t.winsWithStars[2]
              << ", 3 stars " << t.winsWithStars[3] << ")";
        s << "\n";
    }
    s << "winning share of the scripts of up to " << m.wholeTaps
      << " taps: " << Percent(m.WinShare()) << " (" << m.Wins() << " of " << m.Scripts() << ")\n";
    auto fewest = [&](const std::optional<int>& n, const std::string& script) {
        // No count means no proven answer at the searched depth, so the text names that depth
        // instead of claiming the level can't be won.
        if (!n) return "none within " + std::to_string(m.searchedTaps) + " taps";
        return std::to_string(*n) + " (\"" + script + "\")";
    };
    s << "fewest taps to win: " << fewest(m.fewestTapsToWin, m.shortestWin) << "\n";
    s << "fewest taps for 3 stars: " << fewest(m.fewestTapsFor3Stars, m.threeStarWin) << "\n";
    s << "tap everything: " << m.tapEverything;
    if (m.tapEverything == "win") s << " with " << Plural(m.tapEverythingStars, "star", "stars");
    s << "\n";
    return s.str();
}
