// A frame of a level-like world through the engine against the bare Box2D step of the same world.
// The world: floor, walls, a bowl the clock rolls to and fro in (through a trigger zone), a ramp,
// piles of crates, sliding platforms and ice blocks: 40 bodies in all. Reported as a ratio.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/physics/body.h"
#include "platform/physics/colliders.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics_world.h"

namespace {

using namespace wk;

// The piles settle first. Each run is a fresh world stepped a fixed number of times (60 s of play),
// so the two measure the same stretch of the same level, with the clock still rolling at the end.
constexpr int kWarmUpSteps = 250;

// Slides its driven body to and fro, as the level's waypoint movers do.
class Slider : public Component {
  public:
    Vec2 home;
    float phase = 0;
    static Vec2 Target(Vec2 home, float phase, std::uint64_t step) {
        return home + Vec2{1.5f * std::sin(phase + static_cast<float>(step) * 0.02f), 0};
    }
    void Start() override { body_ = gameObject().GetComponent<Body>(); }
    void FixedUpdate() override {
        body_->MoveTo(Target(home, phase, engine().time().fixedStepCount + 1));
    }

  private:
    Body* body_ = nullptr;
};

// Counts contacts, as the level's components react to them.
class Counter : public Component {
  public:
    int events = 0;
    void OnCollisionEnter(const Collision&) override { ++events; }
    void OnCollisionExit(const Collision&) override { ++events; }
    void OnTriggerEnter(const Collision&) override { ++events; }
    void OnTriggerExit(const Collision&) override { ++events; }
};

struct Level {
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    std::vector<Body*> sliders;
    std::vector<Slider*> sliderParts;
    Body* clock = nullptr;

    GameObject& Box(const std::string& name, Vec2 at, Vec2 size, float rotation = 0) {
        GameObject& o = engine->CreateObject(name);
        o.SetPosition(at);
        o.localRotation = rotation;
        o.AddComponent<BoxCollider>()->SetSize(size);
        return o;
    }

    Level() {
        Box("Floor", {0, -0.5f}, {40, 1});
        Box("WallL", {-20, 5}, {1, 12});
        Box("WallR", {20, 5}, {1, 12});
        Box("Ramp", {12, 3}, {6, 0.3f}, -15);
        GameObject& bowl = engine->CreateObject("Bowl");
        std::vector<Vec2> arc;
        for (int i = 0; i <= 24; ++i) {
            float a = 3.14159265f * (1 + i / 24.f);
            arc.push_back({4 * std::cos(a), 4 + 4 * std::sin(a)});
        }
        bowl.SetPosition({-10, 1});
        bowl.AddComponent<EdgeCollider>()->SetPoints(arc);
        GameObject& zone = Box("MonsterZone", {-10, 1.6f}, {1, 1});
        zone.GetComponent<BoxCollider>()->SetTrigger(true);
        zone.AddComponent<Counter>();

        GameObject& alarmy = engine->CreateObject("Alarmy");
        alarmy.SetPosition({-13.2f, 3.5f});
        clock = alarmy.AddComponent<Body>();
        clock->SetRollingResistance(0);
        clock->SetAngularDamping(0);
        alarmy.AddComponent<CircleCollider>()->SetRadius(0.35f);
        alarmy.AddComponent<Counter>();

        int n = 0;
        for (int pile = 0; pile < 5; ++pile)
            for (int level = 0; level < 6; ++level) {
                GameObject& crate = Box(
                    "Crate" + std::to_string(n++),
                    {-2.f + pile * 1.6f + (level % 2) * 0.05f, 0.3f + level * 0.62f}, {0.6f, 0.6f});
                crate.AddComponent<Body>();
                crate.AddComponent<Counter>();
            }
        for (int i = 0; i < 4; ++i) {
            GameObject& p = Box("Platform" + std::to_string(i), {4.f + i * 4, 8}, {2, 0.3f});
            Body* b = p.AddComponent<Body>();
            b->SetKind(BodyKind::Driven);
            auto* s = p.AddComponent<Slider>();
            s->home = p.Position();
            s->phase = static_cast<float>(i);
            sliders.push_back(b);
            sliderParts.push_back(s);
            GameObject& rider = Box("Rider" + std::to_string(i), {4.f + i * 4, 8.5f}, {0.5f, 0.5f});
            rider.AddComponent<Body>();
        }
        for (int i = 0; i < 5; ++i) {
            GameObject& ice = Box("Ice" + std::to_string(i), {6.f + i * 2.5f, 5}, {1.2f, 0.4f});
            ice.AddComponent<Body>()->SetKind(BodyKind::Static);
            ice.AddComponent<Counter>();
        }
    }

    PhysicsWorld& world() { return engine->Service<PhysicsWorld>(); }
};

void BM_EngineFrame(benchmark::State& state) {
    Level level;
    for (int i = 0; i < kWarmUpSteps; ++i) level.engine->Frame(Time::kFixedStep);
    for (auto _ : state) level.engine->Frame(Time::kFixedStep);
    state.counters["bodies"] = static_cast<double>(level.world().bodyCount());
    state.counters["clock_speed"] = level.clock->velocity().Length();
}
BENCHMARK(BM_EngineFrame)->Iterations(3000)->Repetitions(5)->ReportAggregatesOnly(true);

// The same world stepped by hand, the platforms driven the way a bare Box2D program would.
void BM_BareStep(benchmark::State& state) {
    Level level;
    for (int i = 0; i < kWarmUpSteps; ++i) level.engine->Frame(Time::kFixedStep);
    b2World& world = level.world().b2world();
    std::uint64_t step = level.engine->time().fixedStepCount;
    const float dt = static_cast<float>(Time::kFixedStep);
    for (auto _ : state) {
        ++step;
        for (std::size_t i = 0; i < level.sliders.size(); ++i) {
            b2Body* b = level.sliders[i]->b2body();
            Vec2 to = Slider::Target(level.sliderParts[i]->home, level.sliderParts[i]->phase, step);
            b->SetLinearVelocity((1 / dt) *
                                 b2Vec2(to.x - b->GetPosition().x, to.y - b->GetPosition().y));
        }
        world.Step(dt, PhysicsWorld::kVelocityIterations, PhysicsWorld::kPositionIterations);
        for (Body* s : level.sliders) s->b2body()->SetLinearVelocity(b2Vec2_zero);
    }
    state.counters["bodies"] = static_cast<double>(world.GetBodyCount());
    state.counters["clock_speed"] = level.clock->b2body()->GetLinearVelocity().Length();
}
BENCHMARK(BM_BareStep)->Iterations(3000)->Repetitions(5)->ReportAggregatesOnly(true);

// Prints the ratio of the two medians once both have run.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median" &&
                !r.error_occurred)
                times_[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto frame = times_.find("BM_EngineFrame"), bare = times_.find("BM_BareStep");
        if (frame != times_.end() && bare != times_.end() && bare->second > 0)
            std::printf("engine frame / bare Box2D step: %.2f\n", frame->second / bare->second);
    }

  private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
