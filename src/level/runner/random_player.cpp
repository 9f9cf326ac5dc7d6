/*
 * Plays by chance: before each frame it checks two clocks to see whether a tap or a press is due.
 * Taps follow game time and go to active tappable objects of the level scene; presses follow real
 * time and go to allowed buttons in any loaded scene. Both walk the object trees, collect
 * candidates and pick one evenly. Waits, picks and the chance to leave a level share one
 * generator, so adding or reordering a draw changes what a seed plays.
 */
#include "level/runner/random_player.h"

#include <array>
#include <string_view>
#include <vector>

#include "level/runner/level_run.h"
#include "platform/core/engine.h"
#include "platform/ui/button.h"

namespace {

// Seconds between taps (game time) and between presses (real time).
constexpr double kTapGapMin = 0.3, kTapGapMax = 3;
constexpr double kPressGapMin = 0.5, kPressGapMax = 2;
// While a level plays, the chance a press tick leaves it (restart, menu, pause, skip).
constexpr double kLeaveLevelChance = 0.07;

constexpr std::array<std::string_view, 27> kButtons = {
    "Canvas/GDPRMenu/BT_Ok",
    "Canvas/MainMenu/BT_Play",
    "Canvas/MainMenu/RepairedNotice/BT_OK",
    "Canvas/StageMenu/BT_Back",
    "Canvas/StageMenu/BT_Left",
    "Canvas/StageMenu/BT_Right",
    "Canvas/ComicsMenu/BT_Next",
    "Canvas/GameMenu/BT_Pause",
    "Canvas/GameMenu/BT_Restart",
    "Canvas/GameMenu/BT_Menu",
    "Canvas/GameMenu/BT_Skip",
    "Canvas/PauseMenu/BT_UnPause",
    "Canvas/PauseMenu/BT_Restart",
    "Canvas/PauseMenu/BT_Menu",
    "Canvas/SkipMenu/BT_OK",
    "Canvas/SkipMenu/BT_Close",
    "Canvas/InformMenu/BT_OK",
    "Canvas/InformMenu/BT_Close",
    "Canvas/WinMenu/BT_Restart",
    "Canvas/WinMenu/BT_Next",
    "Canvas/WinMenu/BT_Menu",
    "Canvas/WinMenu/OneMoreStar/BT_OneMoreStar",
    "Canvas/RateMenu/BT_Close",
    "Canvas/CrossPromoBootUp/Panel/BT_Close",
    "Social/Canvas/AwardsMenu/BT_Close",
    "AdCanvas/Interstitial/BT_Close",
    "AdCanvas/Rewarded/BT_Close",
};
// Must stay the common prefix of the level's own buttons above: Press compares counts by it to
// tell whether some other menu is open.
constexpr std::string_view kInLevel = "Canvas/GameMenu/";

// Visits the object, then its children depth first. Inactive objects are visited too, so callers
// filter.
template <typename Fn>
void Walk(wk::GameObject& o, const Fn& fn) {
    fn(o);
    for (auto& c : o.children()) Walk(*c, fn);
}

}  // namespace

RandomPlayer::RandomPlayer(std::uint64_t seed) : rng_(seed) {}

bool RandomPlayer::Pressable(const std::string& path) {
    const std::string_view p = path;
    if (p.starts_with("Canvas/StageMenu/Plates/")) return true;
    // Every stage's level screen: its plates, arrows, dots, comics and back.
    if (p.starts_with("Canvas/Levels")) return true;
    // These must match in full, unlike the two prefixes above.
    for (std::string_view b : kButtons)
        if (p == b) return true;
    return false;
}

double RandomPlayer::Uniform(double from, double to) {
    return std::uniform_real_distribution<double>(from, to)(rng_);
}

void RandomPlayer::BeforeFrame(wk::Engine& engine) {
    const wk::Scene* level = nullptr;
    for (auto& s : engine.scenes())
        if (IsLevelScene(*s)) level = s.get();
    // A newly loaded level gets a fresh first tap, 0 to 3 s from now, instead of the time left
    // over from the previous level.
    if (level && level->id != levelScene_) {
        levelScene_ = level->id;
        nextTap_ = engine.time().time + Uniform(0, kTapGapMax);
    }
    if (level && engine.time().time >= nextTap_) {
        // The next time is set before tapping, so a tick that finds no target still waits its full
        // gap.
        nextTap_ = engine.time().time + Uniform(kTapGapMin, kTapGapMax);
        Tap(engine, level->id);
    }
    if (engine.time().realtime >= nextPress_) {
        nextPress_ = engine.time().realtime + Uniform(kPressGapMin, kPressGapMax);
        Press(engine);
    }
}

void RandomPlayer::Tap(wk::Engine& engine, int levelScene) {
    std::vector<wk::GameObject*> targets;
    for (auto& s : engine.scenes()) {
        if (s->id != levelScene) continue;
        for (auto& root : s->roots())
            Walk(*root, [&](wk::GameObject& o) {
                if (o.activeInHierarchy() && IsTappable(o)) targets.push_back(&o);
            });
    }
    // Also keeps size() - 1 below from wrapping around.
    if (targets.empty()) return;
    std::uniform_int_distribution<std::size_t> pick(0, targets.size() - 1);
    // Acts only after the walk has ended, so no child list is being iterated while the tap runs.
    TapObject(*targets[pick(rng_)]);
    ++taps_;
}

void RandomPlayer::Press(wk::Engine& engine) {
    std::vector<wk::Button*> all, inLevel;
    for (auto& s : engine.scenes())
        for (auto& root : s->roots())
            Walk(*root, [&](wk::GameObject& o) {
                auto* b = o.GetComponent<wk::Button>();
                if (!b || !o.activeInHierarchy() || !b->IsInteractable()) return;
                const std::string path = o.Path();
                if (!Pressable(path)) return;
                all.push_back(b);
                if (std::string_view(path).starts_with(kInLevel)) inLevel.push_back(b);
            });
    if (all.empty()) return;
    // Only the level's own buttons: it is being played; most ticks let it go on.
    if (all.size() == inLevel.size() && Uniform(0, 1) >= kLeaveLevelChance) return;
    std::uniform_int_distribution<std::size_t> pick(0, all.size() - 1);
    if (all[pick(rng_)]->Press()) ++presses_;
}
