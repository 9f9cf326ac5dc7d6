// Progress: what the level selection reads every frame (30 level buttons, each asking for its
// open flag and three stars) and one saved result (a committed batch, then the totals rebuilt).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench_support.h"
#include "flow/progress.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"

namespace {

namespace fs = std::filesystem;

using bench::ScratchFile;

void OpenFresh(const char* name) {
    wk::Log::SetEchoToStderr(false);
    wk::Prefs::OpenDefault(ScratchFile(name));
    Progress::Init();
    for (int level = 1; level <= 20; ++level) Progress::SaveLevel(2, level, true, {1, 1, 0}, 10, 1);
}

void BM_SelectionScreenFrame(benchmark::State& state) {
    OpenFresh("frame.db");
    for (auto _ : state) {
        int shown = 0;
        for (int level = 1; level <= Progress::kStageSize; ++level)
            if (Progress::LoadLevel(2, level, "open") == 1)
                shown += Progress::LoadLevel(2, level, "star1") +
                         Progress::LoadLevel(2, level, "star2") +
                         Progress::LoadLevel(2, level, "star3");
        benchmark::DoNotOptimize(shown);
    }
}
BENCHMARK(BM_SelectionScreenFrame)->Unit(benchmark::kMicrosecond);

void BM_SaveLevel(benchmark::State& state) {
    OpenFresh("save.db");
    int score = 0;
    // A rising best score, so every save writes.
    for (auto _ : state) Progress::SaveLevel(3, 7, true, {1, 0, 0}, ++score, 0);
}
BENCHMARK(BM_SaveLevel)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wk::Prefs::CloseDefault();
    std::error_code ec;
    fs::remove_all(ScratchFile("x").parent_path(), ec);
    return 0;
}
