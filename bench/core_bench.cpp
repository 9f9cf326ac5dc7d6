// The engine's own cost per frame: per-frame calls and waiting routines.
//   ./build/release/bench/core_bench
#include <benchmark/benchmark.h>

#include "platform/core/engine.h"
#include "platform/core/registry.h"

namespace {

class Spinner : public wk::Component {
  public:
    float angle = 0;
    void Update() override { angle += 1.f; }
};

class Sleeper : public wk::Component {
  public:
    void Start() override { StartRoutine(Sleep()); }
    wk::Routine Sleep() {
        for (;;) co_await wk::WaitSeconds(1000);
    }
};

// One frame with N per-frame components: reported per call.
void BM_FramePerFrameCalls(benchmark::State& state) {
    wk::Engine engine;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) engine.CreateObject("S").AddComponent<Spinner>();
    engine.Frame(0.0);
    for (auto _ : state) engine.Frame(0.0);
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["ns_per_call"] =
        benchmark::Counter(static_cast<double>(state.iterations() * n),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FramePerFrameCalls)->Arg(1000);

// One frame with N routines waiting on game time: the cost of checking them.
void BM_FrameWaitingRoutines(benchmark::State& state) {
    wk::Engine engine;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) engine.CreateObject("R").AddComponent<Sleeper>();
    engine.Frame(0.0);
    for (auto _ : state) engine.Frame(0.0);
    state.counters["ns_per_routine"] =
        benchmark::Counter(static_cast<double>(state.iterations() * n),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWaitingRoutines)->Arg(1000);

// The empty frame: what the loop itself costs.
void BM_EmptyFrame(benchmark::State& state) {
    wk::Engine engine;
    for (auto _ : state) engine.Frame(0.0);
}
BENCHMARK(BM_EmptyFrame);

}  // namespace

BENCHMARK_MAIN();
