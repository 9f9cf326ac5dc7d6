// Scene size against the cost of unloading and loading: both should grow linearly, so the time
// per object stays flat from 1k to 100k objects.
//   ./build/release/bench/scene_bench
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"

namespace {

// Unloading a scene of N root objects (made by code: loads stop at the object limit).
void BM_UnloadFlatScene(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    wk::Engine engine;
    for (auto _ : state) {
        state.PauseTiming();
        wk::Scene& scene = engine.CreateScene("Flat");
        for (std::size_t i = 0; i < n; ++i) engine.CreateObject("O", nullptr, &scene);
        state.ResumeTiming();
        engine.UnloadScene(scene);
        engine.Frame(0.0);  // the graveyard is emptied at the end of the frame
    }
    state.SetComplexityN(state.range(0));
    state.counters["ns_per_object"] =
        benchmark::Counter(static_cast<double>(state.iterations() * n),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UnloadFlatScene)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Loading and unloading a scene document of N flat objects, up to the object limit.
void BM_LoadAndUnloadFlatScene(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    nlohmann::json objects = nlohmann::json::array();
    for (std::size_t i = 0; i < n; ++i) objects.push_back({{"name", "O"}, {"position", {1, 2}}});
    const nlohmann::json doc = {{"objects", objects}};
    wk::Engine engine;
    for (auto _ : state) {
        engine.UnloadScene(engine.LoadSceneFromJson("Flat", doc, "Flat.json"));
        engine.Frame(0.0);
    }
    state.SetComplexityN(state.range(0));
    state.counters["ns_per_object"] =
        benchmark::Counter(static_cast<double>(state.iterations() * n),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadAndUnloadFlatScene)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
