// The preference store: a read is a lookup in memory; a write is a committed SQLite transaction
// (one WAL sync), so it is measured in wall time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench_support.h"
#include "platform/prefs/prefs.h"

namespace {

namespace fs = std::filesystem;

using bench::ScratchFile;

// About as many keys as the game holds after a first start.
void Fill(wk::Prefs& store) {
    store.Batch([&] {
        for (int i = 0; i < 720; ++i)
            store.SetInt("stage_" + std::to_string(i % 4 + 1) + "_star1Level" + std::to_string(i),
                         i);
    });
}

void BM_PrefsReadFromMemory(benchmark::State& state) {
    wk::Prefs store(ScratchFile("read.db"));
    Fill(store);
    store.SetInt("stage_2_star3Level17", 1);
    for (auto _ : state) benchmark::DoNotOptimize(store.GetInt("stage_2_star3Level17"));
}
BENCHMARK(BM_PrefsReadFromMemory);

void BM_PrefsCommittedWrite(benchmark::State& state) {
    wk::Prefs store(ScratchFile("write.db"));
    Fill(store);
    int value = 0;
    // A changing value: writing what is already stored is skipped.
    for (auto _ : state) benchmark::DoNotOptimize(store.SetInt("rated_s", ++value));
}
BENCHMARK(BM_PrefsCommittedWrite)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(ScratchFile("x").parent_path(), ec);
    return 0;
}
