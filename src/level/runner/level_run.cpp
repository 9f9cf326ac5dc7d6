/*
 * Plays tap scripts in two ways. A level on its own is loaded into a fresh engine and gets its due
 * taps before each frame, until the outcome listener fires, time runs out or the engine is asked
 * to quit. A script for the whole game is split into button presses and level taps, each with its
 * own index and clock, and the first entry whose target is not found stops that player for good.
 * Taps on named objects go straight to their components, while taps at points pass through the
 * level view and the input.
 */
#include "level/runner/level_run.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string_view>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/prefab.h"
#include "platform/core/registry.h"
#include "platform/ui/button.h"

namespace {

// The engine's own lookup goes first. Among objects sharing a bare name, the first one visited
// wins.
wk::GameObject* FindTarget(wk::Engine& engine, const std::string& target) {
    if (wk::GameObject* g = engine.Find(target)) return g;
    // A bare name anywhere in the level.
    wk::GameObject* found = nullptr;
    engine.ForEachObject([&](wk::GameObject& o) {
        if (!found && o.name == target) found = &o;
    });
    return found;
}

// Depth first, the root included: a match deep under the first child beats one directly under the
// second.
wk::GameObject* FindByName(wk::GameObject& root, const std::string& name) {
    if (root.name == name) return &root;
    for (auto& c : root.children())
        if (wk::GameObject* g = FindByName(*c, name)) return g;
    return nullptr;
}

// Formats with a fixed number of decimals; text beyond 31 characters would be cut to fit the
// buffer.
std::string Fixed(double v, int digits) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

}  // namespace

// A component without type information counts as not tappable.
bool IsTappable(const wk::GameObject& o) {
    for (auto& c : o.components())
        if (c->type() && c->type()->tappable) return true;
    return false;
}

void TapObject(wk::GameObject& obj) {
    if (!obj.activeInHierarchy()) return;
    // Handles are gathered before any call because OnTap may destroy components or change the
    // list; each handle is tested again just before its turn. The active check above is made only
    // once, for the whole tap.
    std::vector<wk::Handle<wk::Component>> comps;
    for (auto& c : obj.components()) comps.emplace_back(c.get());
    // As a finger's tap does: every component hears it, even after one of them switched the
    // object off (an ice block removing itself still dismisses its hint).
    for (auto& h : comps)
        if (h) h->OnTap();
}

// Expects the taps in time order, since the loop stops at the first one not yet due. The 1e-9
// absorbs rounding in the summed clock: a tap at 0.5 is still made when the clock reads
// 0.4999999999.
void ApplyDueTaps(wk::Engine& engine, const TapScript& script, std::size_t& next) {
    // A tap lands between frames once its time has come.
    while (next < script.taps.size() && script.taps[next].time <= engine.time().time + 1e-9) {
        // The index moves on before the target is looked up, so a tap whose object is gone is
        // dropped, not tried again next frame.
        const ScriptTap& t = script.taps[next++];
        if (t.atPoint) {
            if (auto* view = engine.screen().levelView)
                engine.input().Tap(view->WorldToScreen(t.point));
        } else if (wk::GameObject* g = FindTarget(engine, t.target)) {
            TapObject(*g);
        }
    }
}

namespace {

// One or more ASCII digits at `at`; moves `at` past them.
bool TakeDigits(std::string_view name, std::size_t& at) {
    const std::size_t from = at;
    while (at < name.size() && name[at] >= '0' && name[at] <= '9') ++at;
    return at > from;
}

}  // namespace

// Read by hand: this runs over every scene every frame.
bool IsLevelScene(const wk::Scene& s) {
    constexpr std::string_view kPrefix = "Level_";
    const std::string_view name = s.name;
    if (!name.starts_with(kPrefix)) return false;
    std::size_t at = kPrefix.size();
    // For "Level_2_13" the first digits take the position from 6 to 7, where the underscore must
    // be, and the second from 8 to 10, the full length. "Level_2" fails here for want of the
    // underscore, "Level_2_13b" below for its leftover letter.
    if (!TakeDigits(name, at) || at >= name.size() || name[at] != '_') return false;
    ++at;
    return TakeDigits(name, at) && at == name.size();
}

ScriptPlayer::ScriptPlayer(const TapScript& script) {
    // Both lists keep the script's order, which the due-time loops in BeforeFrame rely on.
    for (auto& t : script.taps) (t.ui ? presses_ : taps_).taps.push_back(t);
}

bool ScriptPlayer::BeforeFrame(wk::Engine& engine) {
    // An error is final: later calls make no more presses or taps.
    if (!error_.empty()) return false;
    while (nextPress_ < presses_.taps.size() &&
           presses_.taps[nextPress_].time <= engine.time().realtime + 1e-9)
        if (!Press(engine, presses_.taps[nextPress_++])) return false;

    // The newest level scene; a new one (the next level, or the same one again after a loss)
    // starts the tap clock again.
    const wk::Scene* level = nullptr;
    for (auto& s : engine.scenes())
        if (IsLevelScene(*s)) level = s.get();
    // Without a level the taps simply wait; none are used up.
    if (!level) return true;
    // Only the clock's origin is reset, not nextTap_, so a restarted level does not get its
    // earlier taps again; the script goes on with the entries left. In a level first seen at game
    // time 12, a tap at 3 is made at 15.
    if (level->id != levelScene_) {
        levelScene_ = level->id;
        levelStart_ = engine.time().time;
    }
    const double since = engine.time().time - levelStart_;
    while (nextTap_ < taps_.taps.size() && taps_.taps[nextTap_].time <= since + 1e-9) {
        const ScriptTap& t = taps_.taps[nextTap_++];
        if (t.atPoint) {
            if (auto* view = engine.screen().levelView)
                engine.input().Tap(view->WorldToScreen(t.point));
            continue;
        }
        // Looks only inside this level's scene, so an object of the same name in another loaded
        // scene is not hit. The scene's own lookup goes first, then the bare name under each root.
        wk::GameObject* g = level->Find(t.target);
        if (!g) {
            for (auto& root : level->roots())
                if (!g) g = FindByName(*root, t.target);
        }
        if (!g) {
            error_ =
                t.Describe() + ": the level " + level->name + " has no object \"" + t.target + "\"";
            return false;
        }
        TapObject(*g);
    }
    return true;
}

// Tells two failures apart: a missing scene, object or button sets error_ and returns false, while
// a button that cannot be pressed now is only noted and returns true, so the script goes on.
// Either way the caller has already moved past the entry.
bool ScriptPlayer::Press(wk::Engine& engine, const ScriptTap& p) {
    const wk::Scene* scene = engine.FindScene(p.scene);
    if (!scene) {
        error_ = p.Describe() + ": no scene \"" + p.scene + "\" is loaded";
        return false;
    }
    wk::GameObject* obj = scene->Find(p.target);
    if (!obj) {
        error_ = p.Describe() + ": the scene " + p.scene + " has no object \"" + p.target + "\"";
        return false;
    }
    auto* button = obj->GetComponent<wk::Button>();
    if (!button) {
        error_ = p.Describe() + ": \"" + p.target + "\" is not a button";
        return false;
    }
    // Hidden is tested first, so a button both hidden and disabled is reported as hidden.
    const char* why = !obj->activeInHierarchy()   ? "it is hidden"
                      : !button->IsInteractable() ? "it is disabled"
                                                  : nullptr;
    if (why) {
        std::string note = p.Describe() + " not pressed: " + why;
        wk::Log::Write(note);
        if (onNote) onNote(note);
        return true;
    }
    button->Press();
    return true;
}

std::string RunResult::OutcomeText() const {
    switch (outcome) {
        case LevelOutcome::Kind::Win:
            return "win";
        case LevelOutcome::Kind::Lose:
            return "lose";
        default:
            return "none";
    }
}

// Lists the whole script, including taps the run ended too early to make.
std::string RunResult::ToJson() const {
    nlohmann::json taplist = nlohmann::json::array();
    for (auto& t : taps.taps) {
        nlohmann::json j = {{"time", t.time}};
        if (t.atPoint)
            j["point"] = {t.point.x, t.point.y};
        else
            j["target"] = t.target;
        taplist.push_back(j);
    }
    // Seconds are rounded as text and read back, so they stay a JSON number with at most three
    // decimals: 12.34567 becomes 12.346.
    nlohmann::json j = {{"level", level},
                        {"outcome", OutcomeText()},
                        {"seconds", std::stod(Fixed(seconds, 3))},
                        {"frame", frame},
                        {"stars", {stars[0], stars[1], stars[2]}},
                        {"taps", taplist}};
    return j.dump();
}

LevelRunner::LevelRunner(const std::string& level, std::vector<std::filesystem::path> sceneDirs)
    : level_(level), sceneDirs_(std::move(sceneDirs)) {
    wk::Engine probe;  // only to find the file the way every engine does
    for (auto& d : sceneDirs_) probe.AddSceneDir(d);
    auto path = probe.FindSceneFile(level);
    if (path.empty()) throw wk::LoadError(level + ".json", "", "no level named \"" + level + "\"");
    file_ = path.filename().string();
    // Parsed once and kept constant; each later load builds its engine from this same document,
    // without reading the file again.
    doc_ = std::make_shared<const nlohmann::json>(wk::ReadJsonFile(path));
}

LevelRunner::LevelRunner(const std::string& level, const nlohmann::json& doc)
    : level_(level), file_(level + ".json"), doc_(std::make_shared<const nlohmann::json>(doc)) {}

LevelRunner::~LevelRunner() = default;

void LevelRunner::Load(wk::Engine& engine) const {
    // The folders matter after the first load too: a lost level restarts by its name.
    for (auto& d : sceneDirs_) engine.AddSceneDir(d);
    engine.LoadSceneFromJson(level_, *doc_, file_, wk::LoadMode::Single);
}

// Each level of the document is checked before it is read, so a missing meta or a solution that is
// not a string gives an empty result.
std::string LevelRunner::StoredSolution() const {
    if (doc_->contains("meta") && (*doc_)["meta"].contains("solution") &&
        (*doc_)["meta"]["solution"].is_string())
        return (*doc_)["meta"]["solution"].get<std::string>();
    return "";
}

// Builds a throwaway engine and loads the level but runs no frame, so this shows the objects as
// they are right after loading.
std::vector<std::string> LevelRunner::Tappables() const {
    wk::Log::Quiet quiet;  // a look at the level, not a run: its lines would only confuse
    std::vector<std::string> out;
    wk::Engine engine;
    Load(engine);
    engine.ForEachObject([&](wk::GameObject& o) {
        if (IsTappable(o)) out.push_back(o.Path());
    });
    return out;
}

// Checks from cheap to costly: interface presses are refused without loading anything, a script of
// point taps alone passes at once, and only named targets need an engine. The first problem found
// is the one reported.
std::string LevelRunner::CheckTargets(const TapScript& script) const {
    for (auto& t : script.taps)
        if (t.ui)
            return t.Describe() + ": a level played alone has no interface to press; run the " +
                   "game (Preloader or Main) instead";
    // Only taps on objects need the level built to be checked; without any, the run's own load
    // is the only one.
    if (std::none_of(script.taps.begin(), script.taps.end(), [](auto& t) { return !t.atPoint; }))
        return "";
    wk::Log::Quiet quiet;
    std::string problem;
    {
        // This engine lives only in the inner block, so it is gone before Tappables() builds
        // another.
        wk::Engine engine;
        Load(engine);
        for (auto& t : script.taps) {
            if (t.atPoint) continue;
            wk::GameObject* g = FindTarget(engine, t.target);
            if (!g) {
                problem = "the level " + level_ + " has no object \"" + t.target + "\"";
                break;
            }
            // Refused, not played: a tap on it would do nothing at any time.
            if (!IsTappable(*g)) {
                problem = "\"" + t.target + "\" in the level " + level_ + " cannot be tapped";
                break;
            }
        }
    }
    if (problem.empty()) return "";
    std::vector<std::string> tappable = Tappables();
    if (tappable.empty()) return problem + "; nothing in it can be tapped";
    std::string list;
    for (auto& name : tappable) list += (list.empty() ? "" : ", ") + name;
    return problem + "; the objects that can be tapped are: " + list;
}

// The time limit is measured on the engine's real clock, while the result reports game time, so
// the two can differ when game time does not keep pace.
RunResult LevelRunner::Run(const TapScript& script, double maxSeconds,
                           const std::function<void(wk::Engine&)>& eachFrame) const {
    RunResult result;
    result.level = level_;
    result.taps = script;
    LevelOutcome outcome;
    bool resolved = false;
    // Set before the load, so an outcome reported while loading counts too and ends the run
    // without a frame. Only the first report is kept; later ones change nothing.
    SetOutcomeListener([&](const LevelOutcome& o) {
        if (!resolved) {
            outcome = o;
            resolved = true;
        }
    });
    {
        wk::Engine engine;
        Load(engine);
        std::size_t next = 0;
        const double frame = engine.virtualFrameDelta;
        for (;;) {
            // With a limit of 1 and a frame of 0.4 the run takes frames of 0.4, 0.4 and 0.2,
            // ending on the limit.
            double left = maxSeconds - engine.time().realtime;
            if (resolved || !(left > 1e-9) || engine.quitRequested()) break;  // nan: no time
            ApplyDueTaps(engine, script, next);
            // Whole frames while they fit (rounding must not shave the last one).
            engine.Frame(left > frame - 1e-9 ? frame : left);
            if (eachFrame) eachFrame(engine);
        }
        result.seconds = engine.time().time;
        result.frame = engine.time().frameCount;
        result.tapsMade = next;
    }
    // The listener refers to locals of this function, so it is removed before they go out of
    // scope.
    SetOutcomeListener(nullptr);
    result.outcome = outcome.kind;
    // Stars need a win: after a loss or a timeout all three stay false, whatever else the outcome
    // holds.
    if (outcome.kind == LevelOutcome::Kind::Win) {
        result.stars[0] = true;
        result.stars[1] = outcome.coffee;
        result.stars[2] = outcome.timeLeft;
    }
    return result;
}
