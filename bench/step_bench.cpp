// Headless stepping of every shipped level through the engine against the bare Box2D step of the
// same world. Each level is loaded through the engine; the bare world is a copy of the engine's
// Box2D world as it stands after loading (bodies, shapes, materials, velocities, masses), stepped
// with the same fixed step and iterations and nothing else. Repetitions alternate engine, bare,
// engine, bare... each on a fresh load, and the medians are compared.
//
//   step_bench [--reps N] [--steps N] [--rows]
//
// A level is stepped untapped for --steps fixed steps, or up to the frame before its outcome
// (a loss restarts the level, which is loading, not stepping). Per level on stderr; with --rows
// the goal rows on stdout (worst level against the goals).
//
// An untapped level soon rests, and Box2D steps a resting world for almost nothing. So a second
// table plays each level's stored solution to its win, and sets the engine's step beside the
// time Box2D itself measured in that same world's steps (b2World::GetProfile).
#include <box2d/box2d.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "level/runner/level_run.h"
#include "level/runner/outcome.h"
#include "level/runner/tap_script.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/physics/physics_world.h"

// Every allocation of the process is counted, to show what a step allocates.
namespace {
std::atomic<long> g_allocations{0};
}  // namespace

[[gnu::noinline]] void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using Clock = std::chrono::steady_clock;

std::unique_ptr<b2World> CopyWorld(const b2World& from) {
    auto to = std::make_unique<b2World>(from.GetGravity());
    to->SetAllowSleeping(from.GetAllowSleeping());
    to->SetContinuousPhysics(from.GetContinuousPhysics());
    to->SetWarmStarting(from.GetWarmStarting());
    to->SetSubStepping(from.GetSubStepping());
    // Box2D lists bodies newest first: copy oldest first so the new world lists them alike.
    std::vector<const b2Body*> bodies;
    for (const b2Body* b = from.GetBodyList(); b; b = b->GetNext()) bodies.push_back(b);
    std::reverse(bodies.begin(), bodies.end());
    for (const b2Body* b : bodies) {
        b2BodyDef def;
        def.type = b->GetType();
        def.position = b->GetPosition();
        def.angle = b->GetAngle();
        def.linearVelocity = b->GetLinearVelocity();
        def.angularVelocity = b->GetAngularVelocity();
        def.linearDamping = b->GetLinearDamping();
        def.angularDamping = b->GetAngularDamping();
        def.allowSleep = b->IsSleepingAllowed();
        def.awake = b->IsAwake();
        def.fixedRotation = b->IsFixedRotation();
        def.bullet = b->IsBullet();
        def.enabled = b->IsEnabled();
        def.gravityScale = b->GetGravityScale();
        b2Body* copy = to->CreateBody(&def);
        std::vector<const b2Fixture*> fixtures;
        for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) fixtures.push_back(f);
        std::reverse(fixtures.begin(), fixtures.end());
        for (const b2Fixture* f : fixtures) {
            b2FixtureDef fd;
            fd.shape = f->GetShape();  // cloned by CreateFixture
            fd.friction = f->GetFriction();
            fd.restitution = f->GetRestitution();
            fd.restitutionThreshold = f->GetRestitutionThreshold();
            fd.density = f->GetDensity();
            fd.isSensor = f->IsSensor();
            fd.filter = f->GetFilterData();
            copy->CreateFixture(&fd);
        }
        b2MassData mass;
        b->GetMassData(&mass);
        if (def.type == b2_dynamicBody) copy->SetMassData(&mass);
    }
    return to;
}

struct Load {
    std::unique_ptr<wk::Engine> engine;
    bool resolved = false;
};

// A fresh engine with the level loaded; the outcome listener notes its end.
void LoadLevel(Load& l, const std::string& level) {
    SetOutcomeListener(nullptr);
    l.engine.reset();
    l.resolved = false;
    l.engine = std::make_unique<wk::Engine>();
    l.engine->LoadScene(level);
    SetOutcomeListener([&l](const LevelOutcome&) { l.resolved = true; });
}

// Fixed steps the level runs untapped before the frame of its outcome, up to `most`.
int StepsBeforeOutcome(const std::string& level, int most) {
    Load l;
    LoadLevel(l, level);
    int steps = 0;
    while (steps < most) {
        l.engine->Frame(wk::Time::kFixedStep);
        if (l.resolved) break;
        steps = static_cast<int>(l.engine->time().fixedStepCount);
    }
    SetOutcomeListener(nullptr);
    return steps;
}

double EngineMicrosPerStep(const std::string& level, int steps, double* allocations = nullptr) {
    Load l;
    LoadLevel(l, level);
    wk::Engine& e = *l.engine;
    const long allocated = g_allocations.load();
    const auto start = Clock::now();
    while (static_cast<int>(e.time().fixedStepCount) < steps) e.Frame(wk::Time::kFixedStep);
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    const int made = std::max(1, static_cast<int>(e.time().fixedStepCount));
    if (allocations) *allocations = static_cast<double>(g_allocations.load() - allocated) / made;
    SetOutcomeListener(nullptr);
    return us / made;
}

double BareMicrosPerStep(const std::string& level, int steps, int* bodyCount) {
    Load l;
    LoadLevel(l, level);
    // The components' starts may still make or place bodies: a frame of no time runs them, and
    // the copy is taken of the world as the first step would find it.
    l.engine->Frame(0);
    auto world = CopyWorld(l.engine->Service<wk::PhysicsWorld>().b2world());
    SetOutcomeListener(nullptr);
    l.engine.reset();
    if (bodyCount) *bodyCount = world->GetBodyCount();
    const float dt = static_cast<float>(wk::Time::kFixedStep);
    const auto start = Clock::now();
    for (int i = 0; i < steps; ++i)
        world->Step(dt, wk::PhysicsWorld::kVelocityIterations,
                    wk::PhysicsWorld::kPositionIterations);
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    return us / std::max(1, steps);
}

// The stored solution played to its outcome in frames of one fixed step: µs per step of the
// engine, and of Box2D's own step within it.
struct Played {
    double engine = 0, box2d = 0;
    int steps = 0;
};

Played PlaySolution(const std::string& level, const TapScript& script) {
    Load l;
    LoadLevel(l, level);
    wk::Engine& e = *l.engine;
    const b2World& world = e.Service<wk::PhysicsWorld>().b2world();
    std::size_t next = 0;
    double box2dMs = 0, us = 0;
    const int most = static_cast<int>(30 / wk::Time::kFixedStep);
    while (!l.resolved && static_cast<int>(e.time().fixedStepCount) < most) {
        ApplyDueTaps(e, script, next);  // between frames, untimed
        const auto start = Clock::now();
        const std::uint64_t before = e.time().fixedStepCount;
        e.Frame(wk::Time::kFixedStep);
        us += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        if (e.time().fixedStepCount != before) box2dMs += world.GetProfile().step;
    }
    Played p;
    p.steps = std::max(1, static_cast<int>(e.time().fixedStepCount));
    p.engine = us / p.steps;
    p.box2d = box2dMs * 1000 / p.steps;
    SetOutcomeListener(nullptr);
    return p;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct LevelFigures {
    std::string name;
    int steps = 0, bodies = 0;
    double engine = 0, bare = 0;  // median µs per step
    double allocations = 0;       // by the engine, per step
};

}  // namespace

int main(int argc, char** argv) {
    int reps = 21, most = 500;
    bool rows = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--reps") && i + 1 < argc)
            reps = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--steps") && i + 1 < argc)
            most = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--rows"))
            rows = true;
        else {
            std::fprintf(stderr, "usage: step_bench [--reps N] [--steps N] [--rows]\n");
            return 2;
        }
    }
    std::vector<std::string> levels;
    for (auto& entry : std::filesystem::directory_iterator(wk::paths::Assets() / "levels"))
        if (entry.path().extension() == ".json") levels.push_back(entry.path().stem().string());
    std::sort(levels.begin(), levels.end());
    if (levels.empty()) {
        std::fprintf(stderr, "step_bench: no levels in %s\n",
                     (wk::paths::Assets() / "levels").c_str());
        return 1;
    }

    wk::Log::Quiet quiet;
    std::vector<LevelFigures> figures;
    std::fprintf(stderr, "%-12s %6s %6s %12s %12s %7s %10s %8s\n", "level", "bodies", "steps",
                 "engine µs", "bare µs", "ratio", "real time", "allocs");
    for (const std::string& level : levels) {
        LevelFigures f;
        f.name = level;
        f.steps = StepsBeforeOutcome(level, most);
        if (f.steps <= 0) {
            std::fprintf(stderr, "%-12s resolves before its first step: left out\n", level.c_str());
            continue;
        }
        std::vector<double> engine, bare;
        for (int r = 0; r < reps; ++r) {
            engine.push_back(
                EngineMicrosPerStep(level, f.steps, r == 0 ? &f.allocations : nullptr));
            bare.push_back(BareMicrosPerStep(level, f.steps, &f.bodies));
        }
        f.engine = Median(engine);
        f.bare = Median(bare);
        std::fprintf(stderr, "%-12s %6d %6d %12.3f %12.3f %6.2fx %9.0fx %8.2f\n", level.c_str(),
                     f.bodies, f.steps, f.engine, f.bare, f.engine / f.bare,
                     wk::Time::kFixedStep * 1e6 / f.engine, f.allocations);
        figures.push_back(f);
    }
    if (figures.empty()) return 1;

    std::fprintf(stderr, "\nstored solutions played to the win:\n%-12s %6s %12s %12s %7s\n",
                 "level", "steps", "engine µs", "its Box2D µs", "ratio");
    std::string worstPlayed;
    double worstPlayedRatio = 0;
    for (const std::string& level : levels) {
        std::string error;
        auto script = TapScript::Parse(LevelRunner(level).StoredSolution(), error);
        if (!script || script->taps.empty()) continue;
        std::vector<double> engine, box2d;
        int steps = 0;
        for (int r = 0; r < reps; ++r) {
            Played p = PlaySolution(level, *script);
            engine.push_back(p.engine);
            box2d.push_back(p.box2d);
            steps = p.steps;
        }
        const double e = Median(engine), b = Median(box2d);
        std::fprintf(stderr, "%-12s %6d %12.3f %12.3f %6.2fx\n", level.c_str(), steps, e, b, e / b);
        if (e / b > worstPlayedRatio) {
            worstPlayedRatio = e / b;
            worstPlayed = level;
        }
    }
    if (!worstPlayed.empty())
        std::fprintf(stderr, "worst: %s %.2fx\n\n", worstPlayed.c_str(), worstPlayedRatio);

    const auto byRatio = std::max_element(figures.begin(), figures.end(), [](auto& a, auto& b) {
        return a.engine / a.bare < b.engine / b.bare;
    });
    const auto bySpeed = std::max_element(figures.begin(), figures.end(),
                                          [](auto& a, auto& b) { return a.engine < b.engine; });
    double engineSum = 0, bareSum = 0;
    for (auto& f : figures) {
        engineSum += f.engine;
        bareSum += f.bare;
    }
    std::fprintf(stderr, "all levels: engine %.3f µs, bare %.3f µs per step (mean), %.2fx\n",
                 engineSum / figures.size(), bareSum / figures.size(), engineSum / bareSum);
    if (rows) {
        const double ratio = byRatio->engine / byRatio->bare;
        std::printf(
            "ROW\theadless step / bare Box2D step, worst level (%s)\t%.2f µs\t%.2f µs "
            "(bare Box2D world, same bodies)\t%.2fx\t<= 1.3x\t%s\n",
            byRatio->name.c_str(), byRatio->engine, byRatio->bare, ratio,
            ratio <= 1.3 ? "yes" : "no");
        const double factor = wk::Time::kFixedStep * 1e6 / bySpeed->engine;
        std::printf(
            "ROW\theadless real-time factor, slowest level (%s)\t%.2f µs per step\t"
            "20000 µs (one fixed step)\t%.0fx\t>= 5000x\t%s\n",
            bySpeed->name.c_str(), bySpeed->engine, factor, factor >= 5000 ? "yes" : "no");
    }
    return 0;
}
